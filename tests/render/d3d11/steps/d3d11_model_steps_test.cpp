// The frame drawing's model steps on a started renderer, drawing through the Vulkan
// executor: a model the frame places is drawn into the mirror over the console's picture
// where the title drew its world, lit, standing on its floor and shown in its reflection;
// the frame's flames are added once; a frame that cannot project a model says why.
#include "base/format_text.h"
#include "platform/gfx/vk/vulkan_executor.h"
#include "render/d3d11/d3d11_hub_probe.h"
#include "render/d3d11/d3d11_info.h"
#include "render/d3d11/dump_listing.h"
#include "render/d3d11/studio_model_fixture.h"
#include "render/frame_input.h"
#include "render/model_pass/burning_nozzle.h"
#include "render/model_pass/model_frame_views.h"
#include "render/model_pass/square_model_asset.h"
#include "render/pictures/image_file.h"
#include "temp_folder.h"
#include "world/host/effect_stage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace qv {
namespace {

namespace gfx = plat::gfx;

class D3D11ModelStepsTest : public D3D11StudioModelFixture {
protected:
    void SetUp() override
    {
        D3D11StudioModelFixture::SetUp();
        full.facts.baseColour = material.factors;
        full.facts.metallic = 0.0f;
        place(asset, full);
    }

    // The texture at a pixel slot of the last shading draw recorded since the last call: the
    // base colour's (t90) or the decal's (t109).
    const plat::gfx::D3d11ShaderResourceView* slotOfShading(size_t slot)
    {
        const plat::gfx::D3d11Shader* shading =
            D3D11HubProbe::modelPass(*impl).objects.programs[size_t(ModelProgram::psModel)].get();
        const plat::gfx::D3d11ShaderResourceView* view = nullptr;
        for (const plat::gfx::D3d11Record& record : D3D11HubProbe::context(*impl)->takeRecords()) {
            const plat::gfx::D3d11StageState& pixel = record.state.stage(plat::gfx::ShaderStage::Pixel);
            if (pixel.shader.get() == shading && record.state.depthStencil)
                view = pixel.resources[slot].get();
        }
        return view;
    }
    const plat::gfx::D3d11ShaderResourceView* baseOfShading() { return slotOfShading(90); }

    // The texture cache's entries of the image's name, and the first of them (null for none).
    size_t cachedCount(const std::string& image) const
    {
        return size_t(std::count_if(D3D11HubProbe::modelPass(*impl).textureCache.begin(),
                                    D3D11HubProbe::modelPass(*impl).textureCache.end(),
                                    [&](const auto& entry) { return entry.first.starts_with(image + "\n"); }));
    }
    const plat::gfx::D3d11ShaderResourceView* cached(const std::string& image) const
    {
        for (const auto& [key, entry] : D3D11HubProbe::modelPass(*impl).textureCache)
            if (key.starts_with(image + "\n"))
                return entry.view.get();
        return nullptr;
    }

    using FrameModels = D3D11FrameModels;
    test::SquareModelAsset square;
    ModelAssetView& asset = square.asset;
    ModelPrimitiveView& primitive = square.primitive;
    ModelMaterialView& material = square.material;
    ModelMaterialPart full;

    // The square in two levels, level 0 red and level 1 blue, each with its own material.
    void redAndBlueLevels()
    {
        levels = {primitive, primitive};
        levels[0].level = 0;
        levels[1].level = 1;
        levels[1].material = 1;
        views = {material, material};
        views[1].factors = {0.2f, 0.2f, 0.8f, 1};
        parts = {full, full};
        parts[1].facts.baseColour = views[1].factors;
        asset.levels = 2;
        asset.primitives = levels;
        asset.materials = views;
        D3D11HubProbe::modelViews(*impl).handed().placed[0].materials = parts;
    }
    std::array<ModelPrimitiveView, 2> levels{};
    std::array<ModelMaterialView, 2> views{};
    std::array<ModelMaterialPart, 2> parts{};
};

TEST_F(D3D11ModelStepsTest, AModelTheFramePlacesIsDrawnLitOverTheConsolePictureWithItsFloorReflection)
{
    const std::vector<uint8_t> picture = draw();
    const D3D11ModelPass::Status& status = D3D11HubProbe::modelPass(*impl).worldStatus;
    ASSERT_TRUE(status.drawn) << status.reason << " / " << D3D11HubProbe::modelViews(*impl).line();
    EXPECT_EQ(status.modelsDrawn, 1);
    EXPECT_TRUE(D3D11HubProbe::modelPass(*impl).reflectionMade);
    EXPECT_EQ(D3D11HubProbe::modelPass(*impl).modelCopies.size(), 1u);
    EXPECT_TRUE(D3D11HubProbe::depthWritten(*impl));
    EXPECT_EQ(D3D11HubProbe::modelPass(*impl).lightingText,
              "the studio 'neutral': 4 boxes, the key as the directional light");

    // Above the horizon beside the model: the console's picture, untouched.
    EXPECT_EQ(at(picture, 20, 20), (std::array<int, 3>{64, 128, 191}));
    // The model at the display's centre, lit by the studio's key light and its walls: its
    // base colour's four-to-one red over green, less the grey its faint reflection of the
    // studio lays on every channel alike.
    const std::array<int, 3> model = at(picture, 160, 120);
    EXPECT_GT(model[0], 40);
    EXPECT_GT(model[0], 3 * model[1]) << model[0] << " " << model[1] << " " << model[2];
    EXPECT_LE(model[0], 4 * model[1]) << model[0] << " " << model[1] << " " << model[2];
    EXPECT_NEAR(model[1], model[2], 2);
    // The floor below the horizon, and the model's mirror image in it, half over the floor.
    const std::array<int, 3> floor = at(picture, 20, 220);
    EXPECT_NE(floor, (std::array<int, 3>{64, 128, 191}));
    const std::array<int, 3> mirrored = at(picture, 160, 160);
    for (size_t c = 0; c < 3; ++c)
        EXPECT_NEAR(mirrored[c], 0.5 * floor[c] + 0.5 * model[c], 3) << c;

    // A second frame finds the copy made and draws the model again.
    draw();
    EXPECT_EQ(D3D11HubProbe::modelPass(*impl).modelCopies.size(), 1u);
    EXPECT_EQ(D3D11HubProbe::modelPass(*impl).worldStatus.modelsDrawn, 1);
}

TEST_F(D3D11ModelStepsTest, GlassPartsAreDrawnFarthestFirstByTheirBoundsCarriedByTheirNodes)
{
    // Two see-through parts over the same square: the first's box about z -1, the
    // second's about z -5.
    material.glass = true;
    ModelPrimitiveView parts[2] = {primitive, primitive};
    parts[0].box = {-0.5f, -0.5f, -1.5f, 0.5f, 0.5f, -0.5f};
    parts[1].box = {-0.5f, -0.5f, -5.5f, 0.5f, 0.5f, -4.5f};
    parts[1].node = 0;
    parts[0].node = 1;
    asset.primitives = parts;
    using Entry = D3D11ModelPass::GlassEntry;
    draw();
    ASSERT_TRUE(D3D11HubProbe::modelPass(*impl).worldStatus.drawn)
        << D3D11HubProbe::modelPass(*impl).worldStatus.reason;
    EXPECT_EQ(D3D11HubProbe::modelPass(*impl).glassList, (std::vector<Entry>{{0, 1, false}, {0, 0, false}}))
        << "without node poses the boxes are placed by the model's place alone";
    EXPECT_EQ(D3D11HubProbe::modelPass(*impl).worldStatus.glassDraws, 2);

    // Node 1 carries the first part 20 units farther: it is drawn first now.
    D3D11HubProbe::modelViews(*impl).handed().placed[0].nodes = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0},
                                                                 {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -20}};
    asset.serial = 8; // a new copy for the new primitives' nodes
    draw();
    EXPECT_EQ(D3D11HubProbe::modelPass(*impl).glassList, (std::vector<Entry>{{0, 0, false}, {0, 1, false}}));
}

// The packages' filler of a morphing square: one target of four vertices from row 0, its
// weight as given, the primitive's index and whether the stream could be read kept.
class MorphFiller : public ModelDrawFiller {
public:
    void fillDraw(const ModelDrawContext& context, ModelDrawBlock& block) const override
    {
        block[16] = weight;                          // mdMorph0.x
        block[24] = 0.0f;                            // mdInfo: the first row,
        block[25] = 4.0f;                            // four vertices a target,
        block[26] = context.morphView ? 1.0f : 0.0f; // one target
        block[27] = 1.0f;
        primitive = context.primitive;
        streamRead = context.morphView;
    }
    float weight = 1.0f;
    mutable size_t primitive = 99;
    mutable bool streamRead = false;
};

TEST_F(D3D11ModelStepsTest, AMorphTargetMovesTheModelByItsWeightThroughTheVertexProgram)
{
    // The target moves every vertex of the square 1.5 units along the model's x.
    std::vector<float> rows(4 * 3 * 4, 0.0f);
    for (size_t v = 0; v < 4; ++v)
        rows[v * 12] = 1.5f;
    asset.streamRows = rows;
    primitive.morphTargets = 1;
    MorphFiller filler;
    D3D11HubProbe::modelViews(*impl).handed().placed[0].view.filler = &filler;
    const auto isModel = [](const std::array<int, 3>& c) { return c[0] > 40 && c[0] > 3 * c[1]; };

    filler.weight = 0.0f;
    const std::vector<uint8_t> still = draw();
    ASSERT_TRUE(D3D11HubProbe::modelPass(*impl).worldStatus.drawn)
        << D3D11HubProbe::modelPass(*impl).worldStatus.reason;
    EXPECT_TRUE(filler.streamRead);
    EXPECT_EQ(filler.primitive, 0u);
    EXPECT_TRUE(isModel(at(still, 160, 110))) << "a weight of 0 leaves the square where it is";

    // At weight 1 the square's centre moves 1.5 units at distance 3: 60 console pixels.
    filler.weight = 1.0f;
    const std::vector<uint8_t> moved = draw();
    EXPECT_EQ(at(moved, 160, 110), (std::array<int, 3>{64, 128, 191})) << "the console's picture where it was";
    EXPECT_TRUE(isModel(at(moved, 100, 110)));
    EXPECT_FALSE(isModel(at(moved, 220, 110)));
    // Half the weight, half the way.
    filler.weight = 0.5f;
    const std::vector<uint8_t> half = draw();
    EXPECT_TRUE(isModel(at(half, 130, 110)));
    EXPECT_FALSE(isModel(at(half, 172, 110)));

    // A primitive of nine targets draws its first eight and says so once.
    primitive.morphTargets = 9;
    asset.serial = 8;
    draw();
    draw();
    const std::string note = "square: a primitive has more than eight morph targets; the first eight are drawn";
    EXPECT_EQ(
        std::count(D3D11HubProbe::modelPass(*impl).notes.begin(), D3D11HubProbe::modelPass(*impl).notes.end(), note),
        1);
}

TEST_F(D3D11ModelStepsTest, AMaterialsTexturesAreMadeOnceAndBoundToItsSlotsWhereItsPrimitiveIsShaded)
{
    // A 2 x 2 base colour, a texture the copy cannot make (no pixels) and a 4 x 4 BC7 one
    // of one block.
    const std::vector<uint8_t> texels(2 * 2 * 4, 0xFF);
    const std::vector<uint8_t> block(16, 0x40);
    ModelTextureRefView textures[3];
    textures[0].image = "paint";
    textures[0].prepared.width = textures[0].prepared.height = 2;
    textures[0].prepared.levels = {texels};
    textures[1].image = "missing";
    textures[2].image = "normals";
    textures[2].prepared.kind = 1;
    textures[2].prepared.width = textures[2].prepared.height = 4;
    textures[2].prepared.levels = {block};
    asset.textures = textures;
    full.slots[0].texture = 0;
    full.slots[2].texture = 1;
    full.slots[4].texture = 2;
    D3D11HubProbe::context(*impl)->takeRecords();
    draw();
    ASSERT_TRUE(D3D11HubProbe::modelPass(*impl).worldStatus.drawn);
    EXPECT_EQ(D3D11HubProbe::modelPass(*impl).textureCache.size(), 2u);
    EXPECT_EQ(cachedCount("paint"), 1u);
    ASSERT_EQ(cachedCount("normals"), 1u);
    EXPECT_EQ(cached("normals")->desc().format, DXGI_FORMAT_BC7_UNORM);
    gfx::D3d11Shader* shading = D3D11HubProbe::modelPass(*impl).objects.programs[size_t(ModelProgram::psModel)].get();
    size_t shaded = 0, depthOnly = 0;
    for (const gfx::D3d11Record& record : D3D11HubProbe::context(*impl)->takeRecords()) {
        const gfx::D3d11StageState& pixel = record.state.stage(gfx::ShaderStage::Pixel);
        const gfx::D3d11ShaderResourceView* base = pixel.resources[90].get();
        if (pixel.shader.get() == shading && record.state.depthStencil) {
            ++shaded;
            ASSERT_NE(base, nullptr);
            EXPECT_EQ(pixel.resources[92].get(), D3D11HubProbe::modelPass(*impl).objects.whiteView.get())
                << "a slot whose texture was not made reads the pass's white stand-in";
            EXPECT_NE(pixel.resources[94].get(), nullptr);
        } else if (!pixel.shader && record.state.depthStencil && record.state.indexBuffer) {
            ++depthOnly; // no program reads what is bound: the draw binds no material
        }
    }
    EXPECT_GE(shaded, 1u);
    EXPECT_GE(depthOnly, 1u);

    // The next frame finds the textures made.
    draw();
    EXPECT_EQ(D3D11HubProbe::modelPass(*impl).textureCache.size(), 2u);
    // Another model whose pictures have the same names keeps textures of its own.
    const std::vector<uint8_t> black(2 * 2 * 4, 0x00);
    textures[0].prepared.levels = {black};
    asset.serial += 1;
    draw();
    EXPECT_EQ(D3D11HubProbe::modelPass(*impl).textureCache.size(), 4u);
    EXPECT_EQ(cachedCount("paint"), 2u);
    asset.serial -= 1;

    // Sampled unfiltered, the part's alternative base stands in for its base colour; with
    // exact filtering its own base is drawn.
    full.alternativeBase.texture = 2;
    D3D11HubProbe::context(*impl)->takeRecords();
    draw();
    EXPECT_EQ(baseOfShading(), cached("normals"));
    D3D11HubProbe::modelViews(*impl).handed().lighting.exactFilter = true;
    draw();
    EXPECT_EQ(baseOfShading(), cached("paint"));
}

// The model report's memory gives each asset its maps' bytes on the device beside its
// buffers': a 1024 x 512 RGBA8 map and a 1024 x 1024 BC7 livery sheet, 2 MB and 1 MB.
TEST_F(D3D11ModelStepsTest, TheModelReportsMemoryCountsAnAssetsPicturesAsItsTextures)
{
    const std::vector<uint8_t> map(size_t(1024) * 512 * 4, 0x80);
    const std::vector<uint8_t> sheet(size_t(256) * 256 * 16, 0x40);
    ModelTextureRefView textures[1];
    textures[0].image = "paint";
    textures[0].prepared.width = 1024;
    textures[0].prepared.height = 512;
    textures[0].prepared.levels = {map};
    ModelLiveryView liveries[1];
    liveries[0].name = "racing";
    liveries[0].image = "racing.png";
    liveries[0].sheet.kind = 1;
    liveries[0].sheet.width = liveries[0].sheet.height = 1024;
    liveries[0].sheet.levels = {sheet};
    asset.textures = textures;
    asset.liveries = liveries;
    draw();
    const std::string report = impl->rendererInfoCommand("model");
    EXPECT_NE(report.find("  memory: 1 asset, streams 0.0 MB, textures 3.0 MB (1 BC7, 0 BC5, 1 RGBA8); "),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("    " + asset.name + ": streams 0.0 MB, textures 3.0 MB\n"), std::string::npos) << report;
}

TEST_F(D3D11ModelStepsTest, ALiveryIsTheDecalLaidOverThePaintAndOneNotMadeLeavesThePaintBare)
{
    // The model's own white paint, half-see-through green as its paint sheet's picture, a red
    // livery and a livery whose sheet holds no pixels.
    const std::vector<uint8_t> white(2 * 2 * 4, 0xFF);
    std::vector<uint8_t> red(2 * 2 * 4, 0), green(2 * 2 * 4, 0);
    for (size_t i = 0; i < 4; ++i) {
        red[i * 4] = red[i * 4 + 3] = 0xFF;
        green[i * 4 + 1] = 0xFF;
        green[i * 4 + 3] = 0x80;
    }
    ModelTextureRefView textures[2];
    textures[0].image = "paint";
    textures[0].prepared.width = textures[0].prepared.height = 2;
    textures[0].prepared.levels = {white};
    textures[1].image = "sheet";
    textures[1].prepared.width = textures[1].prepared.height = 2;
    textures[1].prepared.levels = {green};
    ModelLiveryView liveries[2];
    liveries[0].name = "racing";
    liveries[0].image = "racing.png";
    liveries[0].sheet.width = liveries[0].sheet.height = 2;
    liveries[0].sheet.levels = {red};
    liveries[1].name = "unmade";
    liveries[1].image = "unmade.png";
    // The square's material and, beside it, the paint sheet's, which draws nothing itself.
    ModelMaterialView materials[2] = {material, material};
    materials[1].picture = 1;
    materials[0].picture = 0;
    asset.textures = textures;
    asset.liveries = liveries;
    asset.materials = materials;
    asset.paintSheetMaterial = 1;
    primitive.paintSheet = true;
    full.slots[0].texture = 0;
    full.facts.baseColour = {1, 1, 1, 1};
    D3D11HubProbe::modelViews(*impl).handed().placed[0].materials = std::span(&full, 1);

    // What each case draws: red, the paint's grey, or green laid half over the grey.
    enum class Look { red, bare, halfGreen };
    struct Case {
        int32_t livery;
        bool paintSheet;
        const char* decal; // the texture the shading reads at t109; none: the clear stand-in
        Look look;
    };
    const Case cases[] = {
        {0, true, "racing.png", Look::red},   // the livery over the paint
        {0, false, nullptr, Look::bare},      // a part that takes no paint sheet stays bare
        {1, true, nullptr, Look::bare},       // a livery not made: no decal at all
        {-1, true, "sheet", Look::halfGreen}, // none worn: the paint sheet's own picture
    };
    for (const Case& c : cases) {
        D3D11HubProbe::modelViews(*impl).handed().placed[0].view.livery = c.livery;
        primitive.paintSheet = c.paintSheet;
        D3D11HubProbe::context(*impl)->takeRecords();
        const std::array<int, 3> colour = at(draw(), 160, 120);
        const std::string where = std::to_string(c.livery) + (c.paintSheet ? " sheet " : " no sheet ") +
                                  std::to_string(colour[0]) + "," + std::to_string(colour[1]) + "," +
                                  std::to_string(colour[2]);
        EXPECT_EQ(cachedCount("unmade.png"), 0u);
        EXPECT_EQ(slotOfShading(109),
                  c.decal ? cached(c.decal) : D3D11HubProbe::modelPass(*impl).objects.clearView.get())
            << where;
        switch (c.look) {
        case Look::red: EXPECT_GT(colour[0], 3 * colour[1]) << where; break;
        case Look::bare:
            EXPECT_GT(colour[0], 60) << where;
            EXPECT_NEAR(colour[0], colour[1], 2) << where;
            break;
        case Look::halfGreen:
            EXPECT_GT(colour[1], colour[0] + 20) << where;
            EXPECT_GT(colour[0], 30) << "half over, the paint shows through: " << where;
            break;
        }
    }
}

TEST_F(D3D11ModelStepsTest, TheFramesWaterReachesTheModelsOnlyWhereAPartMeetsIt)
{
    struct Case {
        const char* what;
        WaterMode mode;
        bool water;  // the square's material meets the water
        float first; // mfWater's first float: 0 none, 1 the modern water, 2 the physical
    };
    const Case cases[] = {
        {"a part that meets the modern water", WaterMode::modern, true, 1.0f},
        {"the physical water", WaterMode::physical, true, 2.0f},
        {"no part meets it", WaterMode::modern, false, 0.0f},
        {"the console's own water", WaterMode::game, true, 0.0f},
    };
    // The camera's metres a unit (a frame without them has no water for its models).
    D3D11HubProbe::modelViews(*impl).handed().camera.groundScale = 0.25f;
    for (const Case& c : cases) {
        D3D11HubProbe::options(*impl).waterMode = c.mode;
        full.facts.water = c.water;
        draw();
        const ModelFrame& block = D3D11HubProbe::modelViews(*impl).frameBlock();
        EXPECT_EQ(block.mfWater[0][0], c.first) << c.what;
        if (c.first == 0.0f) {
            for (const Float4& row : block.mfWater)
                EXPECT_EQ(row, (Float4{0, 0, 0, 0})) << c.what;
            continue;
        }
        EXPECT_EQ(block.mfWater[0][2], 0.25f) << c.what;
        EXPECT_EQ(block.mfWater[4][3], 20.0f) << c.what;
    }
}

TEST_F(D3D11ModelStepsTest, TheModelReportTellsWhatTheWorldRunDrewAndHowItWasLit)
{
    draw();
    // The frame resolved its depth after the world: the square three units before the camera,
    // in a world that gives no measure of its units.
    const std::string depth = impl->rendererInfoCommand("depth 160 120");
    EXPECT_EQ(depth.rfind("depth at 160.0,120.0 (target 160,120): 0.020833334; view z 3.000 units (metres per unit "
                          "not known); distance 3.000 units\n",
                          0),
              0u)
        << depth;
    const std::string report = impl->rendererInfoCommand("model");
    const auto has = [&report](const std::string& line) {
        EXPECT_NE(report.find(line), std::string::npos) << line << "\n in:\n" << report;
    };
    has("model pass: 1 instance, 3 calls (5 triangles; 1 of them depth first), 0 transparent, 0 wire, 0 exhausts; "
        "1 shadow calls into 1 slice of 1024x1024\n");
    // The floor's one triangle over the screen, then the square's two, laid in depth and shaded.
    EXPECT_EQ(D3D11HubProbe::modelPass(*impl).worldStatus.triangles, 5u);
    has("  light: the studio 'neutral': 4 boxes, the key as the directional light; the sky captured 1 time (key ");
    has("  screen: occlusion off; floor at 0.500000 (world y), its map from below 512 square; lens off; photograph "
        "none\n");
    has("  shaded: 1 opaque call (the first " + asset.name + " part 0), 0 see-through\n");
    has("  output: display values into the mirror (no linear world), 1 sample a pixel\n");
    // The still square's next frame keeps its slice, and the line says so.
    draw();
    const std::string again = impl->rendererInfoCommand("model");
    EXPECT_NE(again.find("; 0 shadow calls into 1 slice of 1024x1024, 1 kept from the frame before\n"),
              std::string::npos)
        << again;
    has("  memory: 1 asset, streams 0.0 MB");
    has("    " + asset.name + ": streams 0.0 MB, textures 0.0 MB\n");
    has("; 0 paints 0.0 MB (idle ones let go past 256 MB); ");
    // The adapter's own memory: what the executor's images and buffers hold for the device,
    // of the budget its Vulkan device gives.
    ASSERT_TRUE(D3D11HubProbe::executor(*impl));
    const gfx::VideoMemoryInfo local = D3D11HubProbe::executor(*impl)->videoMemory(gfx::MemorySegment::Local);
    EXPECT_GT(local.currentUsage, 0u);
    EXPECT_GT(local.budget, local.currentUsage);
    // As the report of the frame drawn last says, while no work came after it.
    const std::string usage = strprintf("; this process uses %.0f MB of the adapter's %.0f MB budget\n",
                                        double(local.currentUsage) / 1048576.0, double(local.budget) / 1048576.0);
    EXPECT_NE(again.find(usage), std::string::npos) << usage << "\n in:\n" << again;
    // A paint made on the device is held, and counted with its bytes.
    const std::vector<uint8_t> texels(512 * 512 * 4, 0x40);
    auto paint = std::make_shared<ModelPaintView>();
    paint->painted = true;
    paint->pictures.push_back({0, true, 512, 512, {texels}});
    ASSERT_NE(D3D11HubProbe::modelPass(*impl).paintTextures(D3D11HubProbe::modelPass(*impl).paintCache, paint,
                                                            D3D11HubProbe::modelPass(*impl).frameCounter),
              nullptr);
    EXPECT_NE(impl->rendererInfoCommand("model").find("; 1 paint 1.0 MB (idle ones let go past 256 MB); "),
              std::string::npos)
        << impl->rendererInfoCommand("model");
}

TEST_F(D3D11ModelStepsTest, TheModelDumpWritesThePassesTexturesOnceItHasDrawn)
{
    test::TempFolder folder("modeldump");
    const std::string words = "modeldump " + folder.root().string();
    EXPECT_EQ(impl->rendererInfoCommand(words), "the model pass has not drawn\n");
    EXPECT_TRUE(std::filesystem::is_empty(folder.root()));

    draw();
    ASSERT_TRUE(D3D11HubProbe::modelPass(*impl).worldStatus.drawn);
    const D3D11ModelPass& pass = D3D11HubProbe::modelPass(*impl);
    const std::string reply = impl->rendererInfoCommand(words);
    const std::vector<test::DumpEntry> dump = test::readDumpListing(reply, folder.root());
    // The sky's cube and its six prefiltered levels, face by face, then the pass's own
    // textures in their order, those it has not made passed over.
    std::vector<std::string> names;
    std::vector<std::array<uint32_t, 3>> sizes;
    for (uint32_t face = 0; face < 6; ++face) {
        names.push_back("env_f" + std::to_string(face));
        sizes.push_back({128, 128, 8});
    }
    for (uint32_t level = 0; level < 6; ++level)
        for (uint32_t face = 0; face < 6; ++face) {
            names.push_back("spec_l" + std::to_string(level) + "_f" + std::to_string(face));
            sizes.push_back({128u >> level, 128u >> level, 8});
        }
    // The device draws on the CPU, which makes the self-shadow slices 1024 texels a side.
    names.insert(names.end(), {"sh", "dfg", "shadow0"});
    sizes.insert(sizes.end(), {{9, 1, 16}, {128, 128, 8}, {1024, 1024, 4}});
    const std::pair<const D3D11ModelPass::Target*, const char*> screen[] = {{&pass.screenDepth, "depthR"},
                                                                            {&pass.rawOcclusion, "aoRaw"},
                                                                            {&pass.occlusion, "ao"}};
    for (const auto& [target, name] : screen)
        if (target->texture) {
            names.push_back(name);
            sizes.push_back({target->width, target->height, std::string(name) == "depthR" ? 4u : 2u});
        }
    if (pass.pictureCopy)
        names.push_back("colourCopy");
    if (pass.smokeLayer.texture)
        names.push_back("smoke");
    if (pass.hazeField.texture)
        names.push_back("haze");
    ASSERT_EQ(dump.size(), names.size()) << reply;
    for (size_t i = 0; i < dump.size(); ++i) {
        EXPECT_EQ(dump[i].name, names[i]);
        if (i < sizes.size())
            EXPECT_EQ((std::array<uint32_t, 3>{dump[i].width, dump[i].height, dump[i].bytesPerTexel}), sizes[i])
                << names[i];
    }

    // What the files hold: the sky the studio's light was captured from, its coefficients
    // finite with a lit first term, the split-sum table's scale and bias within 0..1, and
    // the shadow map with the model in it.
    const auto any = [](const std::vector<uint8_t>& bytes) {
        return std::any_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b != 0; });
    };
    for (size_t face = 0; face < 6; ++face)
        EXPECT_TRUE(any(dump[face].bytes)) << dump[face].name;
    std::vector<float> coefficients(9 * 4);
    std::memcpy(coefficients.data(), dump[42].bytes.data(), coefficients.size() * 4);
    for (const float c : coefficients)
        EXPECT_TRUE(std::isfinite(c));
    EXPECT_GT(coefficients[0] + coefficients[1] + coefficients[2], 0.0f);
    const std::vector<uint8_t>& dfg = dump[43].bytes;
    float largest = 0;
    for (size_t i = 0; i < dfg.size(); i += 8)
        for (size_t c = 0; c < 2; ++c) {
            uint16_t half = 0;
            std::memcpy(&half, &dfg[i + c * 2], 2);
            const float value = test::halfToFloat(half);
            EXPECT_TRUE(value >= 0.0f && value <= 1.01f) << i / 8 << " " << c << " " << value;
            largest = std::max(largest, value);
        }
    EXPECT_GT(largest, 0.5f);
    // The shadow map: the model's depth over the depth it was cleared to.
    const std::vector<uint8_t>& shadow = dump[44].bytes;
    size_t cleared = 0;
    for (size_t i = 0; i < shadow.size(); i += 4)
        cleared += std::memcmp(&shadow[i], &shadow[0], 4) == 0 ? 1 : 0;
    EXPECT_GT(cleared, shadow.size() / 8) << "most of the map is the cleared depth";
    EXPECT_LT(cleared, shadow.size() / 4) << "the model lies in it";

    // Into a folder that is not there every line says it was not written.
    const std::string missing = impl->rendererInfoCommand("modeldump " + (folder / "no/such"));
    size_t lines = 0;
    for (size_t at = 0; at < missing.size(); at = missing.find('\n', at) + 1, ++lines)
        EXPECT_EQ(missing.compare(missing.find('\n', at) - 15, 15, "  (not written)"), 0) << missing;
    EXPECT_EQ(lines, names.size());
}

TEST_F(D3D11ModelStepsTest, TheExhaustsAreDrawnWhenTheModelsGiveOffJetsAndTheirHazeWhileTheSettingAsksForIt)
{
    // A jet burning down -z two units ahead of the camera, its afterburner lit and hot.
    struct Case {
        bool jets;
        float haze; // modern.exhaust_haze
        int flames;
        int hazes;
    };
    for (const Case& c : {Case{true, 8.0f, 1, 1}, Case{true, 0.0f, 1, 0}, Case{false, 8.0f, 0, 0}}) {
        D3D11HubProbe::modelViews(*impl).handed().exhaustModels.clear();
        D3D11HubProbe::modelViews(*impl).handed().exhausts.clear();
        if (c.jets) {
            ExhaustModel& model = D3D11HubProbe::modelViews(*impl).handed().exhaustModels.emplace_back();
            model.position = {0, 0, -2};
            PlacedExhaust& jet = model.exhausts.emplace_back();
            jet.axis = {0, 0, -1};
            jet.state = test::burningNozzle();
        }
        D3D11HubProbe::options(*impl).exhaustHaze = c.haze;
        (void)D3D11HubProbe::context(*impl)->takeRecords();
        draw();
        const std::vector<gfx::D3d11Record> records = D3D11HubProbe::context(*impl)->takeRecords();
        int flames = 0, hazes = 0;
        for (const gfx::D3d11Record& record : records) {
            const auto* shader = record.state.stage(gfx::ShaderStage::Pixel).shader.get();
            flames += shader == D3D11HubProbe::modelPass(*impl).objects.program(ModelProgram::psExhaust);
            hazes += shader == D3D11HubProbe::modelPass(*impl).objects.program(ModelProgram::psExhaustHaze);
        }
        EXPECT_EQ(D3D11HubProbe::modelPass(*impl).worldStatus.exhaustsDrawn, c.flames) << c.jets << " " << c.haze;
        EXPECT_EQ(flames, c.flames) << c.jets << " " << c.haze;
        EXPECT_EQ(hazes, c.hazes) << c.jets << " " << c.haze;
    }
}

TEST_F(D3D11ModelStepsTest, ThePlacedModelsJetsBecomeTheFramesExhaustsSeenFromTheEye)
{
    // The model's jet two units ahead of the camera at (0, 0, 1), burning down -z.
    D3D11HubProbe::modelViews(*impl).handed().camera.position[2] = 1.0f;
    ExhaustModel& model = D3D11HubProbe::modelViews(*impl).handed().exhaustModels.emplace_back();
    model.position = {0, 0, -1};
    PlacedExhaust& jet = model.exhausts.emplace_back();
    jet.axis = {0, 0, -1};
    jet.state = test::burningNozzle();
    D3D11HubProbe::modelViews(*impl).handed().seconds = 2.0;
    (void)D3D11HubProbe::context(*impl)->takeRecords();
    draw();
    EXPECT_EQ(D3D11HubProbe::modelPass(*impl).worldStatus.exhaustsDrawn, 1);
    ASSERT_EQ(D3D11HubProbe::modelViews(*impl).handed().exhausts.size(), 1u);
    const ModelExhaustBlock& block = D3D11HubProbe::modelViews(*impl).handed().exhausts[0];
    EXPECT_EQ(block.meExit, (Float4{0, 0, -2, 0.2f}));
    EXPECT_EQ(block.meJet[3], 120.0f * float(scale)) << "the focal length in the picture's pixels";
    EXPECT_EQ(block.meGas[3], 2.0f);
    // Its lit afterburner's flame is one draw of the exhaust program.
    int flames = 0;
    for (const gfx::D3d11Record& record : D3D11HubProbe::context(*impl)->takeRecords())
        flames += record.state.stage(gfx::ShaderStage::Pixel).shader.get() ==
                  D3D11HubProbe::modelPass(*impl).objects.program(ModelProgram::psExhaust);
    EXPECT_EQ(flames, 1);

    // A frame whose models carry no jets has no exhausts.
    D3D11HubProbe::modelViews(*impl).handed().exhaustModels.clear();
    D3D11HubProbe::modelViews(*impl).handed().exhausts.clear();
    draw();
    EXPECT_EQ(D3D11HubProbe::modelPass(*impl).worldStatus.exhaustsDrawn, 0);
}

TEST_F(D3D11ModelStepsTest, TheStudiosBackdropIsDrawnBehindTheModelWhenTheLookAsksForIt)
{
    const std::vector<uint8_t> plain = draw();
    D3D11HubProbe::modelViews(*impl).handed().lighting.switchD = true;
    const std::vector<uint8_t> backed = draw();
    // The sky's corner shows the lighting environment in place of the console's picture; the
    // model stays in front of it.
    EXPECT_NE(at(backed, 20, 20), (std::array<int, 3>{64, 128, 191}));
    EXPECT_EQ(at(backed, 160, 120), at(plain, 160, 120));
    const auto used = [this](ModelProgram program) {
        return D3D11HubProbe::modelPass(*impl).programUses.count(
                   D3D11HubProbe::modelPass(*impl).objects.programs[size_t(program)].get()) == 1;
    };
    EXPECT_TRUE(used(ModelProgram::psModelBackdrop));
    EXPECT_TRUE(used(ModelProgram::vsModelBackdrop));
}

TEST_F(D3D11ModelStepsTest, ThePhotoIsDrawnBehindTheModelAndLaidOverItByItsBlend)
{
    const std::vector<uint8_t> plain = draw();
    ImageFile photo;
    photo.width = photo.height = 2;
    for (int i = 0; i < 4; ++i)
        photo.pixels.insert(photo.pixels.end(), {0, 255, 0, 255});
    D3D11HubProbe::modelViews(*impl).handed().photo = &photo;
    D3D11HubProbe::modelViews(*impl).handed().photoName = "field";
    D3D11HubProbe::modelViews(*impl).handed().photoIdentity = 1;
    const std::vector<uint8_t> behind = draw();
    EXPECT_EQ(D3D11HubProbe::modelPass(*impl).worldStatus.backdrop, "field behind");
    EXPECT_EQ(at(behind, 20, 20), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(at(behind, 160, 120), at(plain, 160, 120));

    // A blend of a quarter keeps a quarter of the model under three quarters of the photo.
    D3D11HubProbe::modelViews(*impl).handed().lighting.photoValue = 0.25f;
    const std::vector<uint8_t> over = draw();
    EXPECT_EQ(D3D11HubProbe::modelPass(*impl).worldStatus.backdrop, "field behind, over the model at 0.750000");
    const std::array<int, 3> model = at(plain, 160, 120);
    const std::array<int, 3> faded = at(over, 160, 120);
    EXPECT_NEAR(faded[0], 0.25 * model[0], 2);
    EXPECT_NEAR(faded[1], 0.25 * model[1] + 0.75 * 255, 2);
    EXPECT_EQ(at(over, 20, 20), (std::array<int, 3>{0, 255, 0}));

    // A photo that cannot be decoded leaves the backdrop out.
    ImageFile broken;
    broken.bytes = {1, 2, 3};
    D3D11HubProbe::modelViews(*impl).handed().photo = &broken;
    D3D11HubProbe::modelViews(*impl).handed().photoIdentity = 2;
    const std::vector<uint8_t> none = draw();
    EXPECT_EQ(D3D11HubProbe::modelPass(*impl).worldStatus.backdrop, "none");
    EXPECT_EQ(at(none, 20, 20), (std::array<int, 3>{64, 128, 191}));
}

TEST_F(D3D11ModelStepsTest, AnAssetWhoseIndicesPassItsVerticesOrWhoHasNoneGetsNoCopyAndSaysWhy)
{
    const uint32_t past[6] = {0, 1, 2, 2, 1, 4};
    struct Case {
        std::span<const uint32_t> indices;
        const char* note;
    };
    const Case cases[] = {
        {past, "a model's indices name vertices it does not have: square"},
        {{}, "square: the device would not take its buffers"},
    };
    for (const Case& c : cases) {
        asset.indices = c.indices;
        D3D11HubProbe::modelPass(*impl).notes.clear();
        draw();
        draw(); // tried again, and said once
        EXPECT_TRUE(D3D11HubProbe::modelPass(*impl).modelCopies.empty()) << c.note;
        EXPECT_EQ(D3D11HubProbe::modelPass(*impl).worldStatus.modelsDrawn, 0) << c.note;
        const std::vector<std::string>& notes = D3D11HubProbe::modelPass(*impl).notes;
        EXPECT_EQ(std::count(notes.begin(), notes.end(), std::string(c.note)), 1) << c.note;
    }
}

// The floor's reflection draws the model a level coarser than the world does, or at the level
// its description gives its shadows and reflections when that is coarser, never past its
// last level; the report names the level its self-shadow is drawn from when one is given.
TEST_F(D3D11ModelStepsTest, TheReflectionDrawsTheModelALevelCoarserOrAtItsShadowLevel)
{
    // Level 0 red, level 1 the same square in blue.
    redAndBlueLevels();
    PlacedModelView& view = D3D11HubProbe::modelViews(*impl).handed().placed[0].view;
    struct Case {
        int32_t level, shadowLevel;
        bool blueModel, blueMirror;
        const char* shadowNote;
    };
    const Case cases[] = {
        {0, -1, false, true, ""},                // one level coarser
        {1, -1, true, true, ""},                 // the last level is as coarse as it goes
        {0, 0, false, false, " (from level 0)"}, // its shadow level is no coarser than its own
        {0, 1, false, true, " (from level 1)"},  // its shadow level
        {0, 5, false, true, " (from level 1)"},  // past the last level: the last
    };
    for (const Case& c : cases) {
        view.level = c.level;
        view.shadowLevel = c.shadowLevel;
        const std::vector<uint8_t> picture = draw();
        const std::array<int, 3> model = at(picture, 160, 120);
        const std::array<int, 3> mirrored = at(picture, 160, 160);
        const auto blue = [](const std::array<int, 3>& p) { return p[2] > p[0] + 20; };
        const auto red = [](const std::array<int, 3>& p) { return p[0] > 2 * p[2]; };
        EXPECT_TRUE(c.blueModel ? blue(model) : red(model)) << c.level << " " << c.shadowLevel;
        EXPECT_TRUE(c.blueMirror ? blue(mirrored) : red(mirrored))
            << c.level << " " << c.shadowLevel << ": " << mirrored[0] << " " << mirrored[1] << " " << mirrored[2];
        EXPECT_EQ(D3D11HubProbe::modelPass(*impl).worldStatus.selfShadow, c.shadowNote) << c.shadowLevel;
    }
}

TEST_F(D3D11ModelStepsTest, ACrossFadeDrawsBothLevelsThroughTheDitherAndNeitherWhenSteady)
{
    // Level 0 red, level 1 the same square in blue, which a cross-fade brings in.
    redAndBlueLevels();
    PlacedModelView& view = D3D11HubProbe::modelViews(*impl).handed().placed[0].view;
    // The reds and blues of an 8x8 block at the model's middle.
    const auto counts = [&](const std::vector<uint8_t>& picture) {
        std::array<int, 2> n{};
        for (uint32_t y = 116; y < 124; ++y)
            for (uint32_t x = 156; x < 164; ++x) {
                const std::array<int, 3> c = at(picture, x, y);
                n[0] += c[0] > 2 * c[2] ? 1 : 0;
                n[1] += c[2] > c[0] + 20 ? 1 : 0;
            }
        return n;
    };
    struct Case {
        int32_t fadeLevel;
        float fade;
        int reds, blues; // of the block's 64 pixels
        int fadeCalls;
    };
    const Case cases[] = {
        {-1, 0.5f, 64, 0, 0}, // no cross-fade: the level alone, whatever the fade says
        {1, 0.0f, 64, 0, 2},  // a fade just begun: the level shown holds every pixel
        {1, 0.5f, 32, 32, 2}, // half way: the dither shares the pixels out
        {1, 1.0f, 0, 64, 2},  // done: the level faded in holds them all
    };
    for (const Case& c : cases) {
        view.fadeLevel = c.fadeLevel;
        view.fade = c.fade;
        const std::array<int, 2> n = counts(draw());
        EXPECT_EQ(n[0], c.reds) << c.fadeLevel << " " << c.fade;
        EXPECT_EQ(n[1], c.blues) << c.fadeLevel << " " << c.fade;
        EXPECT_EQ(D3D11HubProbe::modelPass(*impl).worldStatus.fadeDraws, c.fadeCalls) << c.fadeLevel << " " << c.fade;
    }
}

TEST_F(D3D11ModelStepsTest, TheModelViewSettingReachesThePassAndItsWireframeDrawsWires)
{
    // The wires are drawn in the view's show colour, which saturates to yellow.
    const auto yellow = [&](const std::vector<uint8_t>& picture) {
        int n = 0;
        for (uint32_t y = 80; y < 160; ++y)
            for (uint32_t x = 120; x < 200; ++x) {
                const std::array<int, 3> c = at(picture, x, y);
                n += c[0] > 200 && c[1] > 200 && c[2] < 100 ? 1 : 0;
            }
        return n;
    };
    struct Case {
        const char* view;
        bool wires;
    };
    for (const Case& c : {Case{"lit", false}, Case{"wireframe", true}, Case{"no such view", false}}) {
        D3D11HubProbe::options(*impl).modelView = c.view;
        const std::vector<uint8_t> picture = draw();
        EXPECT_EQ(D3D11HubProbe::modelPass(*impl).worldStatus.wireframeDraws > 0, c.wires) << c.view;
        EXPECT_EQ(yellow(picture) > 0, c.wires) << c.view << ": " << yellow(picture);
    }
}

TEST_F(D3D11ModelStepsTest, AFrameWithoutACameraOrDepthDrawsNoModelAndSaysWhy)
{
    D3D11HubProbe::modelViews(*impl).handed().camera.positioned = false;
    const std::vector<uint8_t> picture = draw();
    EXPECT_EQ(D3D11HubProbe::modelViews(*impl).line(),
              "not drawn: the frame's depth has no camera to project a model by (" +
                  std::string(D3D11HubProbe::modelViews(*impl).handed().camera.source) + ")");
    EXPECT_EQ(at(picture, 160, 120), (std::array<int, 3>{64, 128, 191}));

    D3D11HubProbe::modelViews(*impl).handed().camera.positioned = true;
    D3D11HubProbe::options(*impl).depth = false;
    draw();
    EXPECT_EQ(D3D11HubProbe::modelViews(*impl).line(),
              "not drawn: modern.depth is off: a model is drawn into the scene's depth");
}

TEST_F(D3D11ModelStepsTest, TheFramesFlamesAreDrawnOnceWhereTheyArePlaced)
{
    D3D11HubProbe::modelViews(*impl).handed().placed.clear();
    EffectFlame flame;
    flame.position[2] = -3.0;
    flame.axis[0] = 0, flame.axis[1] = -1, flame.axis[2] = 0; // up: world y points down
    flame.radius = 0.3f;
    flame.length = 0.6f;
    flame.colour[0] = 1, flame.colour[1] = 0.5f, flame.colour[2] = 0.1f;
    flame.intensity = 4.0f;
    D3D11HubProbe::modelViews(*impl).handed().flames = {flame};
    const std::vector<uint8_t> picture = draw();
    EXPECT_EQ(D3D11HubProbe::modelPass(*impl).flamesDrawn, 1u) << D3D11HubProbe::modelPass(*impl).effectStatus;
    // Added over the picture where the flame stands, and nowhere near the corner.
    const std::array<int, 3> lit = at(picture, 160, 110);
    EXPECT_GT(lit[0], 64) << lit[0] << " " << lit[1] << " " << lit[2];
    EXPECT_EQ(at(picture, 20, 20), (std::array<int, 3>{64, 128, 191}));
}

// An effect primitive of the title's world 10 units ahead of the camera, its corners from x0
// to x1 and y0 to y1, in one colour and blend.
EffectDraw effectQuad(double x0, double x1, double y0, double y1, std::array<float, 3> colour, uint8_t blend)
{
    return test::effectQuad(x0, x1, y0, y1, -10, colour, blend);
}

// The streak draws of the records since the last call: their blend states, in order, each
// checked to draw one quad for every streak.
std::vector<const gfx::D3d11BlendState*> streakDraws(D3D11Renderer::Impl& impl, uint32_t streaks)
{
    const gfx::D3d11Shader* program =
        D3D11HubProbe::modelPass(impl).objects.programs[size_t(ModelProgram::vsTrailStreak)].get();
    std::vector<const gfx::D3d11BlendState*> blends;
    for (const gfx::D3d11Record& record : D3D11HubProbe::context(impl)->takeRecords()) {
        if (record.args.kind != gfx::WorkKind::DrawInstanced ||
            record.state.stage(gfx::ShaderStage::Vertex).shader.get() != program)
            continue;
        EXPECT_EQ(record.args.vertexCount, 6u);
        EXPECT_EQ(record.args.instanceCount, streaks);
        blends.push_back(record.state.blend.get());
    }
    return blends;
}

// The stage that drives the frame carries the title's effect primitives of the camera's view
// and the atlas of their texels: the frame takes them as streaks, and its effects draw each
// where it stands, one instanced draw for each blend kind among them.
TEST_F(D3D11ModelStepsTest, TheStagesEffectPrimitivesAreDrawnAsStreaksWhereTheyStand)
{
    D3D11HubProbe::modelViews(*impl).handed().placed.clear();
    StageFrame stage;
    stage.source = StageSource::stageFolder;
    // In the middle a white opaque quad whose texels are the green atlas's; a red one adding
    // its light on the left of the picture (the camera looks down -z, its x along the world's
    // -x); a green one taken away on the right; an invalid one below the middle.
    test::texelsFromTheWholeAtlas(stage.effectDraws.emplace_back(effectQuad(-1, 1, -1, 1, {1, 1, 1}, 0)));
    stage.effectDraws.push_back(effectQuad(4, 6, -1, 1, {0.5f, 0, 0}, 2));
    stage.effectDraws.push_back(effectQuad(-6, -4, -1, 1, {0, 0.25f, 0}, 3));
    stage.effectDraws.emplace_back(effectQuad(-1, 1, 4, 6, {1, 1, 1}, 2)).valid = false;
    const std::shared_ptr<PrimAtlasImage> atlas = test::greenEffectAtlas(3);
    stage.effectAtlas = atlas;
    FrameInput input;
    input.frame = 1;
    input.stage = &stage;
    impl->buildFrame(input);
    ASSERT_EQ(D3D11HubProbe::modelViews(*impl).handed().streaks.size(), 3u) << "the invalid one is left out";
    EXPECT_TRUE(D3D11HubProbe::modelViews(*impl).handed().streaks[0].flagR);
    EXPECT_EQ(D3D11HubProbe::modelViews(*impl).handed().streaks[0].uv[3], (std::array<float, 2>{1, 1}));
    EXPECT_EQ(D3D11HubProbe::modelViews(*impl).handed().atlas, atlas);

    ConsoleBatch world;
    world.batchKind = BatchKind::ground;
    world.sequence = 1;
    D3D11HubProbe::builder(*impl).batches = {world};
    (void)D3D11HubProbe::context(*impl)->takeRecords();
    const std::vector<uint8_t> picture = draw();
    EXPECT_EQ(D3D11HubProbe::modelPass(*impl).effectStatus, "");
    EXPECT_EQ(D3D11HubProbe::modelPass(*impl).streaksDrawn, 3u);
    const std::vector<const gfx::D3d11BlendState*> kinds = streakDraws(*impl, 3);
    const auto blend = [this](ModelBlend b) -> const gfx::D3d11BlendState* {
        return D3D11HubProbe::modelPass(*impl).objects.blends[size_t(b)].get();
    };
    EXPECT_EQ(kinds,
              (std::vector{blend(ModelBlend::replaceAddAlpha), blend(ModelBlend::add), blend(ModelBlend::subtract)}));
    EXPECT_EQ(at(picture, 160, 120), (std::array<int, 3>{0, 255, 0})) << "the atlas's green in the middle";
    const std::array<int, 3> added = at(picture, 100, 120), taken = at(picture, 220, 120);
    EXPECT_NEAR(added[0], 64 + 128, 2);
    EXPECT_EQ((std::array{added[1], added[2]}), (std::array{128, 191}));
    EXPECT_NEAR(taken[1], 128 - 64, 2);
    EXPECT_EQ((std::array{taken[0], taken[2]}), (std::array{64, 191}));
    EXPECT_EQ(at(picture, 160, 180), (std::array<int, 3>{64, 128, 191})) << "nothing of the invalid one";
    EXPECT_EQ(at(picture, 20, 20), (std::array<int, 3>{64, 128, 191}));

    // A stage whose atlas is one texel short draws its textured primitive untextured, in
    // its white; a stage without primitives leaves the frame without streaks.
    atlas->texels.resize(12);
    impl->buildFrame(input);
    EXPECT_EQ(D3D11HubProbe::modelViews(*impl).handed().atlas, nullptr);
    EXPECT_FALSE(D3D11HubProbe::modelViews(*impl).handed().streaks[0].flagR);
    D3D11HubProbe::builder(*impl).batches = {world};
    EXPECT_EQ(at(draw(), 160, 120), (std::array<int, 3>{255, 255, 255}));
    stage.effectDraws.clear();
    impl->buildFrame(input);
    EXPECT_TRUE(D3D11HubProbe::modelViews(*impl).handed().streaks.empty());
    EXPECT_FALSE(D3D11HubProbe::modelViews(*impl).handed().hasEffects());
}

} // namespace
} // namespace qv

namespace qv {
namespace {

// An inset's own list that shows none of the frame's models.
class HidingLists : public InsetModelLists {
public:
    explicit HidingLists(const std::vector<D3D11FramePlacedModel>& placed) : placed(placed) {}
    bool insetList(const StageInset&, std::vector<PlacedModelView>& list, std::vector<uint8_t>& shown) const override
    {
        for (const D3D11FramePlacedModel& model : placed)
            list.push_back(model.view);
        shown.assign(list.size(), 0);
        return true;
    }
    const std::vector<D3D11FramePlacedModel>& placed;
};

// The frame's one inset: the world's camera, centred on its own square of the display's
// upper left, 100 pixels on a side, and its two markers as the frame's extras give them:
// the models, then the inset.
StageInset& showInset(D3D11Renderer::Impl& impl)
{
    StageInset inset;
    inset.camera.hasRotation = true;
    std::copy_n(D3D11HubProbe::modelViews(impl).handed().camera.rotation, 9, inset.camera.rotation);
    inset.lens = 120.0f;
    inset.centreX = 50.0f;
    inset.centreY = 50.0f;
    inset.x1 = 100.0f;
    inset.y1 = 100.0f;
    D3D11HubProbe::scene(impl).stage.insets = {inset};
    ConsoleBatch marker;
    marker.batchKind = BatchKind::extraMarker;
    marker.sequence = 2;
    marker.extraIndex = 0;
    D3D11HubProbe::builder(impl).batches.push_back(marker);
    marker.extraIsKind10 = 1;
    D3D11HubProbe::builder(impl).batches.push_back(marker);
    return D3D11HubProbe::scene(impl).stage.insets[0];
}

TEST_F(D3D11ModelStepsTest, AnInsetDrawsTheModelsAgainInItsRectangleAndLeavesTheWorldsStatus)
{
    showInset(*impl);
    const std::vector<uint8_t> picture = draw();
    const D3D11ModelPass::Status& world = D3D11HubProbe::modelPass(*impl).worldStatus;
    const D3D11ModelPass::Status& drawn = D3D11HubProbe::modelPass(*impl).insetStatus;
    ASSERT_TRUE(drawn.drawn) << drawn.reason;
    EXPECT_EQ(drawn.modelsDrawn, 1);
    EXPECT_EQ(D3D11HubProbe::modelViews(*impl).line(),
              "drew 1 models and 0 quads of its lamps and effects into inset 0");
    // The models' report says what the last inset drew.
    EXPECT_TRUE(renderer->info("models").ends_with(
        "\n  insets: 1, the last drew 1 models and 0 quads of its lamps and effects into inset 0; their sky the "
        "backdrop's colour\n"))
        << renderer->info("models");
    EXPECT_TRUE(world.drawn);
    EXPECT_EQ(world.modelsDrawn, 1);
    EXPECT_EQ(world.floor, "at 0.500000 (world y), its map from below 512 square");
    // The model at the inset's centre, as red as the world's, and the world's still there.
    const std::array<int, 3> inInset = at(picture, 50, 50);
    const std::array<int, 3> inWorld = at(picture, 160, 120);
    EXPECT_NEAR(inInset[0], inWorld[0], 3);
    EXPECT_NEAR(inInset[1], inWorld[1], 3);
    // Outside the inset's rectangle nothing of it: the console's sky.
    EXPECT_EQ(at(picture, 110, 50), (std::array<int, 3>{64, 128, 191}));

    // An inset whose own list hides the model draws none of it; an index past the insets
    // draws nothing and leaves the line the world's.
    const HidingLists lists(D3D11HubProbe::modelViews(*impl).handed().placed);
    D3D11HubProbe::scene(*impl).insetLists = &lists;
    const std::vector<uint8_t> hidden = draw();
    EXPECT_TRUE(D3D11HubProbe::modelPass(*impl).insetStatus.drawn);
    EXPECT_EQ(D3D11HubProbe::modelPass(*impl).insetStatus.modelsDrawn, 0);
    // Its floor is drawn, but no red model on it.
    const std::array<int, 3> bare = at(hidden, 50, 50);
    EXPECT_NEAR(bare[0], bare[1], 4) << bare[0] << " " << bare[1] << " " << bare[2];
    D3D11HubProbe::scene(*impl).insetLists = nullptr;
    // The first marker alone draws the frame's models, not the inset.
    const ConsoleBatch second = D3D11HubProbe::builder(*impl).batches.back();
    D3D11HubProbe::builder(*impl).batches.pop_back();
    const std::vector<uint8_t> noInset = draw();
    EXPECT_EQ(at(noInset, 50, 50), (std::array<int, 3>{64, 128, 191}));
    EXPECT_NEAR(at(noInset, 160, 120)[0], inWorld[0], 3);
    D3D11HubProbe::builder(*impl).batches.push_back(second);
    D3D11HubProbe::builder(*impl).batches.back().extraIndex = 3;
    D3D11HubProbe::modelViews(*impl).note("kept");
    draw();
    EXPECT_EQ(D3D11HubProbe::modelViews(*impl).line(),
              "drew 1 models and 0 quads of its lamps and effects into the picture");
}

// An inset draws the streaks of its own view, from the frame's atlas, over its picture; the
// frame's own view draws none of them.
TEST_F(D3D11ModelStepsTest, AnInsetDrawsTheStreaksOfItsOwnView)
{
    StageInset& inset = showInset(*impl);
    const std::vector<uint8_t> bare = draw();
    // A red quad adding its light left of the inset's middle, 10 units ahead.
    inset.effectDraws.push_back(effectQuad(2, 3, -1, 1, {0.5f, 0, 0}, 2));
    const std::vector<uint8_t> picture = draw();
    ASSERT_TRUE(D3D11HubProbe::modelPass(*impl).insetStatus.drawn)
        << D3D11HubProbe::modelPass(*impl).insetStatus.reason;
    EXPECT_EQ(D3D11HubProbe::modelPass(*impl).insetStatus.streaksDrawn, 1);
    EXPECT_EQ(D3D11HubProbe::modelViews(*impl).line(),
              "drew 1 models and 1 quads of its lamps and effects into inset 0");
    EXPECT_EQ(D3D11HubProbe::modelPass(*impl).streaksDrawn, 0u) << "the frame's view has none";
    const std::array<int, 3> before = at(bare, 20, 45), lit = at(picture, 20, 45);
    EXPECT_NEAR(lit[0], std::min(before[0] + 128, 255), 2);
    EXPECT_EQ((std::array{lit[1], lit[2]}), (std::array{before[1], before[2]}));
    // The world's picture where the same quad would stand in it, untouched.
    EXPECT_EQ(at(picture, 130, 115), at(bare, 130, 115));
}

} // namespace
} // namespace qv
