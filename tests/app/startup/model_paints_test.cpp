#include "app/startup/model_paints.h"
#include "app/startup/paint_materials.h"
#include "fixture_files.h"
#include "model/scheme_choice.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <iterator>

namespace qv {
namespace {

constexpr uint16_t kRed = 0x001F, kBlue = 0x7C00, kGreen = 0x03E0, kWhite = 0x7FFF;

// A car whose one material stands for a 4 x 2 island of a 4-bit page at word column 320,
// with its CLUT at (0, 480); its upscale is a 4 x 2 picture of the island's colours.
std::shared_ptr<ModelAsset> car(const std::vector<uint8_t>& upscalePng)
{
    auto asset = std::make_shared<ModelAsset>();
    asset->serial = 11;
    asset->name = "car.gltf";
    asset->gltf.images.resize(2);
    asset->gltf.images[0].uri = "up.png";
    asset->gltf.images[1].uri = "console.png";
    asset->gltf.readFile = [upscalePng](const std::string& name, std::vector<uint8_t>& bytes, std::string* error) {
        if (name != "up.png") {
            if (error)
                *error = "cannot read " + name;
            return false;
        }
        bytes = upscalePng;
        return true;
    };
    asset->imageUses = {{0, true, false, false, false, -1}, {1, true, false, false, true, -1}};
    asset->materials.resize(1);
    ModelAsset::MaterialInfo& material = asset->materials[0];
    material.slotImage[0] = 0;
    material.consoleImage = 1;
    ModelAsset::ConsolePalette& b = material.palette;
    b.valid = true;
    b.tpage = 5;
    b.clutX = 0;
    b.clutY = 480;
    b.islandX1 = 4;
    b.islandY1 = 2;
    b.words.assign(16, 0);
    b.words[1] = kRed;
    b.words[2] = kBlue;
    b.indices = {1, 1, 2, 2, 1, 2, 0, 1};
    return asset;
}

// Video memory with the island moved to the page at word column 384 and its CLUT to
// (64, 480), in the colours given.
std::vector<uint16_t> videoMemory(uint16_t one, uint16_t two)
{
    std::vector<uint16_t> vram(1024 * 512, 0);
    vram[480 * 1024 + 64 + 1] = one;
    vram[480 * 1024 + 64 + 2] = two;
    vram[384] = 1 | 1 << 4 | 2 << 8 | 2 << 12;
    vram[1024 + 384] = 1 | 2 << 4 | 0 << 8 | 1 << 12;
    return vram;
}

TEST(ModelPaintsTest, AMovedIslandInNewColoursIsPaintedQuicklyThenWhole)
{
    test::TempFolder temp;
    const std::vector<uint8_t> pixels = {255, 0, 0, 255, 255, 0, 0,   255, 0,   0, 255, 255, 0,   0, 255, 255,
                                         255, 0, 0, 255, 0,   0, 255, 255, 255, 0, 0,   0,   255, 0, 0,   255};
    ASSERT_TRUE(test::writePngFile(temp.path("up.png"), pixels.data(), 4, 2, 4));
    std::ifstream file(temp.path("up.png"), std::ios::binary);
    const std::vector<uint8_t> png{std::istreambuf_iterator<char>(file), {}};
    const std::shared_ptr<const ModelAsset> asset = car(png);

    std::promise<void> gate;
    std::shared_future<void> open = gate.get_future().share();
    ModelPaints paints(temp.path("cache"),
                       [open](const ModelAsset& a, const std::vector<SampledPalette>& palettes,
                              const std::string& folder, ZipReaderCache* archives, ModelPaint& paint) {
                           open.wait();
                           return paintMaterials(a, palettes, folder, archives, paint);
                       });
    PaletteSample sample;
    sample.page = 384;
    sample.clutX = 64;
    sample.clutY = 480;
    sample.depth = 4;
    sample.uMax = 3;
    sample.vMax = 1;
    sample.count = 5;
    const std::vector<uint16_t> vram = videoMemory(kGreen, kWhite);
    const std::string detail = " (its page at 384,0, the package's at 320,0; islands placed by their own samples 1, "
                               "with the model's move +0,+0 0, as last found 0, by the page 0, not found 0; 0 off the "
                               "page; at 0 page+64,+0)";

    std::string status;
    std::shared_ptr<const ModelPaint> quick = paints.update(asset, 1, 0, {sample}, vram.data(), vram.size(), 1.0,
                                                            status);
    const uint64_t key = paints.instances[{1, 0}].key;
    ASSERT_TRUE(quick);
    EXPECT_EQ(status, "being made from the palettes it samples (paint " + paletteHashText(key).substr(1) +
                          "); meanwhile 1 materials painted in the console's texels while the paint is made" + detail);
    EXPECT_EQ(quick->imageUseIndices, (std::vector<int32_t>{0, 1}));
    // Another car sampling the same palettes shares the paint being made.
    EXPECT_EQ(paints.update(asset, 2, 0, {sample}, vram.data(), vram.size(), 1.0, status), quick);
    EXPECT_EQ(paints.cache.size(), 1u);

    gate.set_value();
    const std::shared_ptr<ModelPaint> whole = paints.cache.at(key).paint;
    for (int i = 0; i < 10000 && whole->state.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(whole->state.load(), 1);
    EXPECT_EQ(paints.update(asset, 1, 0, {sample}, vram.data(), vram.size(), 1.5, status), whole);
    EXPECT_EQ(status, "the palettes it samples (paint " + paletteHashText(key).substr(1) +
                          "): 1 materials painted: 1 upscales recoloured, 0 drawn from the console's texels (their "
                          "indices or their clear entries are not the package's)" +
                          detail);
    EXPECT_EQ(whole->imageUseIndices, (std::vector<int32_t>{0, 1}));
    EXPECT_FALSE(paints.cache.at(key).quick);

    // Where the palette there is the package's own, nothing is painted.
    const std::vector<uint16_t> own = videoMemory(kRed, kBlue);
    EXPECT_FALSE(paints.update(asset, 3, 0, {sample}, own.data(), own.size(), 2.0, status));
    EXPECT_EQ(status, "its package's own colours: the palettes it samples are the package's" + detail);
    // With no sample, the paint drawn last.
    EXPECT_EQ(paints.update(asset, 1, 0, {}, vram.data(), vram.size(), 2.5, status), whole);
    EXPECT_EQ(status, "as it was last drawn (no primitive of its sampled a page this frame)");
    EXPECT_FALSE(paints.update(asset, 4, 0, {}, vram.data(), vram.size(), 2.5, status));
    EXPECT_EQ(status, "its package's own colours (no primitive of its sampled a page)");

    // A sample that neither is the island's own nor matches its triangles places nothing
    // (the page move was tried).
    PaletteSample stray = sample;
    stray.clutX = 900;
    EXPECT_FALSE(paints.update(asset, 6, 0, {stray}, vram.data(), vram.size(), 2.5, status));
    EXPECT_EQ(status, "its package's own colours: no island is where its primitives sample (its page at 384,0, the "
                      "package's at 320,0; islands placed by their own samples 0, with the model's move +64,+0 0, as "
                      "last found 0, by the page 0, not found 1; 0 off the page; at 0 -)");

    // Half a minute on, a new palette drops the finished paint and the instances unseen since.
    const std::vector<uint16_t> red = videoMemory(kWhite, kRed);
    (void)paints.update(asset, 5, 0, {sample}, red.data(), red.size(), 40.0, status);
    EXPECT_EQ(paints.cache.count(key), 0u);
    EXPECT_EQ(paints.instances.size(), 1u); // only the one seen now
}

TEST(ModelPaintsTest, TheConsoleTexelsTakeTheSampledColoursAndClearEntries)
{
    const std::shared_ptr<ModelAsset> asset = car({});
    SampledPalette sampled;
    sampled.read = true;
    sampled.clut.assign(16, 0);
    sampled.clut[1] = kGreen;
    sampled.clut[2] = kWhite | 0x8000;
    sampled.indices = {1, 1, 2, 2, 1, 2, 0, 1};
    asset->materials[0].palette.semi = true;
    const std::vector<uint32_t> texels = consoleTexelImage(asset->materials[0].palette, sampled);
    // Green, white at half alpha (semi-transparent), and the clear texel coloured by its
    // nearest opaque neighbour with alpha 0.
    EXPECT_EQ(texels, (std::vector<uint32_t>{0xFF00FF00, 0xFF00FF00, 0x80FFFFFF, 0x80FFFFFF, 0xFF00FF00, 0x80FFFFFF,
                                             0x00FFFFFF, 0xFF00FF00}));
}

TEST(ModelPaintsTest, MaterialsArePaintedByWhatDiffersFromTheirPackage)
{
    test::TempFolder temp;
    struct Case {
        const char* what;
        std::vector<uint8_t> indices;
        uint16_t two;
        int32_t consoleImage;
        std::vector<int32_t> uses;
        const char* message;
    };
    const char* const fromTexels = "1 materials painted: 0 upscales recoloured, 1 drawn from the console's texels "
                                   "(their indices or their clear entries are not the package's)";
    const std::vector<Case> cases = {
        {"the package's own",
         {1, 1, 2, 2, 1, 2, 0, 1},
         kBlue,
         1,
         {},
         "0 materials painted: 0 upscales recoloured, "
         "0 drawn from the console's texels (their indices or their clear entries are not the package's)"},
        {"other indices", {2, 1, 2, 2, 1, 2, 0, 1}, kWhite, 1, {0, 1}, fromTexels},
        {"an entry turned clear", {1, 1, 2, 2, 1, 2, 0, 1}, 0, 1, {0, 1}, fromTexels},
        {"one image for both",
         {1, 1, 2, 2, 1, 2, 0, 1},
         kWhite,
         0,
         {0},
         "1 materials painted: 0 upscales recoloured, 0 drawn from the console's texels (their indices or their clear "
         "entries are not the package's)"},
    };
    for (const Case& c : cases) {
        const std::shared_ptr<ModelAsset> asset = car({});
        asset->materials[0].consoleImage = c.consoleImage;
        SampledPalette sampled;
        sampled.read = true;
        sampled.clut = asset->materials[0].palette.words;
        sampled.clut[2] = c.two;
        sampled.indices = c.indices;
        ModelPaint paint;
        EXPECT_TRUE(paintMaterials(*asset, {sampled}, temp.path("cache"), nullptr, paint)) << c.what;
        EXPECT_EQ(paint.imageUseIndices, c.uses) << c.what;
        EXPECT_EQ(paint.message, c.message) << c.what;
    }
}

} // namespace
} // namespace qv
