#include "app/startup/livery_picker.h"
#include "app/startup/model_package_files.h"
#include "fixture_files.h"
#include "model/scheme_choice.h"
#include "render/frame/scene_resolve.h"
#include "temp_folder.h"
#include "world/stage/archive_cache.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

AircraftDescription::Livery livery(const char* name, const char* path, std::vector<std::string> select,
                                   std::vector<uint64_t> hashes)
{
    AircraftDescription::Livery out;
    out.name = name;
    out.path = path;
    out.isFolder = true;
    out.select = std::move(select);
    out.paletteHashes = std::move(hashes);
    return out;
}

PaletteSample sample(uint32_t page, uint16_t clutX, uint32_t count)
{
    PaletteSample s;
    s.page = page;
    s.clutX = clutX;
    s.clutY = 480;
    s.depth = 4;
    s.count = count;
    return s;
}

// A package with a red livery of one map, the package's own maps and a blue livery whose
// map is not a picture; video memory holds two 16-colour palettes at row 480.
struct Wardrobe {
    test::TempFolder temp;
    std::shared_ptr<ModelAsset> asset = std::make_shared<ModelAsset>();
    AircraftDescription description;
    std::vector<uint16_t> vram = std::vector<uint16_t>(1024 * 512, 0);
    uint64_t hashA = 0, hashB = 0;

    Wardrobe()
    {
        std::filesystem::create_directories(temp.path("pk/red"));
        std::vector<uint8_t> rgba(8 * 8 * 4, 90);
        EXPECT_TRUE(test::writePngFile(temp.path("pk/red/wing.png"), rgba.data(), 8, 8, 4));
        temp.write("pk/blue/wing.png", std::string(30, 'x'));
        PackageResolution resolved;
        ArchiveCache archives;
        EXPECT_TRUE(resolveModelPackage(temp.path("pk"), archives, resolved)) << resolved.reason;
        description.folder = resolved.source->path();
        description.source = resolved.source;
        asset->serial = 7;
        asset->gltf.images.resize(1);
        asset->gltf.images[0].uri = "textures/wing.png";
        asset->imageUses = {{0, true, false, true, false, -1}};
        asset->materials.resize(1);
        asset->materials[0].slotImage[0] = 0;
        for (uint16_t i = 0; i < 16; ++i) {
            vram[480 * 1024 + i] = uint16_t(1 + i);
            vram[480 * 1024 + 16 + i] = uint16_t(100 + i);
        }
        hashA = hashHalfwords(&vram[480 * 1024], 16);
        hashB = hashHalfwords(&vram[480 * 1024 + 16], 16);
        description.liveries = {livery("red", "red", {"crimson"}, {hashA}),
                                livery("own", ".", {"crimson", "plain"}, {hashA, hashB}),
                                livery("blue", "blue", {"sky"}, {})};
    }
};

TEST(LiveryPickerTest, LiveriesAreChosenByNameAndByTheirPalettes)
{
    Wardrobe w;
    LiveryPicker picker(w.temp.path("cache"));
    // Both palettes of the main page, and one of another page that is not looked at.
    const std::vector<PaletteSample> both = {sample(5, 0, 3), sample(5, 16, 1), sample(6, 32, 1)};
    const std::vector<PaletteSample> onlyA = {sample(5, 0, 1)};
    const std::vector<PaletteSample> unknown = {sample(5, 32, 1)};
    const std::vector<uint16_t> blank(16, 0);
    struct Case {
        uint32_t instance;
        const char* title;
        const std::vector<PaletteSample>* samples;
        bool worn;
        bool painted;
        std::string status;
    };
    const std::vector<Case> cases = {
        // A name two liveries select picks the first.
        {1, "crimson", &both, true, true,
         "the livery red: 1 maps from red named by the title, crimson; 2 palettes sampled, 1 not the livery's:" +
             paletteHashText(w.hashB)},
        // Only the package's own maps hold both palettes: worn, with no paint of its own.
        {2, "", &both, true, false,
         "the livery own: the package's own maps picked by its palettes; 2 palettes sampled, 0 not the livery's"},
        // Both hold the one palette: the one worn last stays, a new instance takes the first.
        {2, "", &onlyA, true, false,
         "the livery own: the package's own maps picked by its palettes; 1 palettes sampled, 0 not the livery's"},
        {3, "", &onlyA, true, true,
         "the livery red: 1 maps from red picked by its palettes; 1 palettes sampled, 0 not the livery's"},
        {4, "sky", &both, false, false,
         "the livery blue did not read: the livery blue: 0 maps from blue; blue/wing.png: not a PNG; instead: "},
        // A name no livery selects, and a palette none holds.
        {5, "nobody", &unknown, false, false,
         "no livery of its package is named nobody, and none holds its 1 palettes:" +
             paletteHashText(hashHalfwords(blank.data(), 16)) + "; instead: "},
    };
    double now = 1.0;
    for (const Case& c : cases) {
        std::shared_ptr<const ModelPaint> paint;
        std::string status;
        EXPECT_EQ(picker.pickLivery(w.asset, w.description, 9, c.instance, c.title, *c.samples, w.vram.data(),
                                    w.vram.size(), now, true, paint, status),
                  c.worn)
            << c.instance;
        EXPECT_EQ(paint != nullptr, c.painted) << c.instance;
        EXPECT_EQ(status, c.status);
        now += 0.5;
    }
    // Each livery of the asset was read once, whoever wore it.
    EXPECT_EQ(picker.reads.size(), 3u);
    EXPECT_TRUE((picker.instances[{9, 1}].mismatch));

    // Without video memory nothing is sampled: a livery is worn by name or as worn last.
    std::shared_ptr<const ModelPaint> paint;
    std::string status;
    EXPECT_FALSE(picker.pickLivery(w.asset, w.description, 9, 6, "", both, nullptr, 0, now, true, paint, status));
    EXPECT_EQ(status, "the title names no livery, and it sampled no palette; instead: ");
    picker.enabled = false;
    EXPECT_FALSE(picker.pickLivery(w.asset, w.description, 9, 1, "crimson", both, w.vram.data(), w.vram.size(), now,
                                   true, paint, status));
}

TEST(LiveryPickerTest, TheTrimDropsTheOldestFinishedReads)
{
    LiveryPicker picker("");
    auto read = [&](const char* name, double lastUsed, int32_t state, size_t mebibytes) {
        auto paint = std::make_shared<ModelPaint>();
        BlockTexture texture;
        texture.mips.emplace_back(mebibytes << 20);
        paint->textures.push_back(std::move(texture));
        paint->state.store(state);
        picker.reads[{1, name}] = {paint, lastUsed};
    };
    read("oldest", 0, 1, 86);
    read("being read", -5, 0, 1); // neither counted nor dropped
    read("recent", 80, 1, 86);
    read("newer", 20, 1, 86);
    picker.instances[{1, 1}].lastSeen = 50;
    picker.instances[{1, 2}].lastSeen = 90;
    picker.trimCache(100);
    std::vector<std::string> kept;
    for (const auto& [key, entry] : picker.reads)
        kept.push_back(key.second);
    // 258 MiB finished: the least recently used goes, and that is enough.
    EXPECT_EQ(kept, (std::vector<std::string>{"being read", "newer", "recent"}));
    EXPECT_EQ(picker.instances.size(), 1u);
}

} // namespace
} // namespace qv
