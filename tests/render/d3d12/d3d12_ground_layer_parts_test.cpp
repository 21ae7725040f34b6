// The layers laid over the advanced ground, put on the device by the ground's upload through
// the Vulkan executor on lavapipe: the generated coast (its bare map and relief detail) with
// small land-use layers and a look of the test's own, each layer read back from its slot;
// the layers a stage lacks left out; the refusals' sentences; the stand capture started
// again, the buildings' counts and the upload's sizes and timing line kept.
#include "d3d12_renderer_rig.h"

#include "render/d3d12/device/d3d12_readbacks.h"
#include "render/d3d12/ground/d3d12_ground_patch.h"
#include "world/ground/ground_folder_frame.h"
#include "world/ground/terrain_stage.h"
#include "world/render_settings/renderer_options.h"
#include "world/terrain/ground_look.h"
#include "world/terrain/land_use_layers.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace qv::test {
namespace {

constexpr uint32_t kZoneTile = kZoneBrickSide * kZoneBrickSide;
constexpr uint32_t kTrackTile = kTrackBrickSide * kTrackBrickSide * 2;
constexpr uint32_t kPlanTile = kPlanBrickSide * kPlanBrickSide * 4;
constexpr uint32_t kLookSide = 8;
constexpr uint32_t kLookLayerBytes = kLookSide * kLookSide * 4;

// Bytes that differ from texel to texel and from list to list.
std::vector<uint8_t> patterned(size_t count, uint32_t seed)
{
    std::vector<uint8_t> out(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = uint8_t((i * 7 + seed * 31 + i / 251) & 0xFF);
    return out;
}

template <class T>
std::vector<uint8_t> bytesOf(const std::vector<T>& list)
{
    std::vector<uint8_t> out(list.size() * sizeof(T));
    if (!out.empty())
        std::memcpy(out.data(), list.data(), out.size());
    return out;
}

// Two of the nine roles named, their pictures eight texels a side; the first layer is one
// colour throughout, so that its chain's last level is that colour too.
std::shared_ptr<GroundLook> smallLook()
{
    auto look = std::make_shared<GroundLook>();
    look->side = kLookSide;
    look->named[2] = look->named[5] = true;
    look->texels = patterned(size_t(kLookLayerBytes) * 18, 9);
    for (uint32_t i = 0; i < kLookLayerBytes; i += 4) {
        const uint8_t colour[4] = {0x30, 0x60, 0x90, 0xFF};
        std::memcpy(&look->texels[i], colour, 4);
    }
    return look;
}

// The sites' zones over 3 x 2 cells with two whole distance tiles (and part of a third),
// the tracks' marks over 4 x 2 cells with one track tile and two plan tiles, and two ways
// with their cells' lists.
void addLandUse(LandUseLayers& layers)
{
    layers.zoneAcross = 3;
    layers.zoneDown = 2;
    layers.zoneIndex = {0, 1, 2, kZoneInside, 0, 1};
    layers.zoneBricks = patterned(size_t(kZoneTile) * 2 + 100, 1);
    layers.cellsAcross = 4;
    layers.cellsDown = 2;
    layers.cellMarks = {0, 1, 2u << kMarkPlanBrickShift, kMarkDust | 1, 0x12345678, 0, kMarkInfield, 7};
    layers.trackBricks = patterned(size_t(kTrackTile) + 5, 2);
    layers.planBricks = patterned(size_t(kPlanTile) * 2, 3);
    for (int i = 0; i < 24; ++i)
        layers.ways.push_back(float(i) + 0.5f);
    layers.wayLists = {0x0201u, 0u, 0u, 0u, 0x01u, 0u, 0u, 0u};
}

class D3D12GroundLayerPartsTest : public D3D12RendererRig {
protected:
    void SetUp() override
    {
        D3D12RendererRig::SetUp();
        renderer = make();
        start(*renderer);
        impl().checkStageReady();
        ASSERT_TRUE(terrain().deviceObjectsMade()) << D3D12HubProbe::terrainReason(impl());
    }

    D3D12Renderer::Impl& impl() { return renderer->impl(); }
    D3D12Terrain& terrain() { return D3D12HubProbe::terrain(impl()); }
    D3D12Texture& slot(GroundSlot s) { return terrain().slots()[size_t(s)]; }

    // The generated coast with the layers above, built afresh for each use.
    std::unique_ptr<TerrainStage> coast()
    {
        auto stage = std::make_unique<TerrainStage>(TerrainStageTasks{});
        std::string error;
        EXPECT_TRUE(putGeneratedGround(folder / ("ground" + std::to_string(built++)), *stage, error)) << error;
        if (!stage->ground)
            return stage;
        addLandUse(stage->layers);
        stage->look = smallLook();
        return stage;
    }

    bool upload(const TerrainStage& stage, std::string& error)
    {
        D3D12Renderer::Impl& i = impl();
        return terrain().uploadParts(D3D12HubProbe::gpu(i), D3D12HubProbe::pipelines(i), D3D12HubProbe::drawState(i),
                                     D3D12HubProbe::mipChain(i), stage, error);
    }

    // Level `level` of layer `layer` of a slot, read back.
    std::vector<uint8_t> readLayer(GroundSlot s, uint32_t layer, uint32_t level = 0)
    {
        D3D12Texture& texture = slot(s);
        std::vector<uint8_t> bytes;
        uint32_t width = 0, rows = 0;
        std::string failure;
        EXPECT_TRUE(readSubresource(D3D12HubProbe::gpu(impl()), texture, layer * texture.mipLevels + level,
                                    groundSlot(s).bytesPerTexel, bytes, width, rows, failure))
            << failure;
        return bytes;
    }

    std::unique_ptr<D3D12Renderer> renderer;
    TempFolder folder{"d3d12_ground_layer_parts"};
    uint32_t built = 0;
};

TEST_F(D3D12GroundLayerPartsTest, EveryLayerGoesIntoItsSlotWithItsSizeFormatAndTexels)
{
    const std::unique_ptr<TerrainStage> stage = coast();
    ASSERT_TRUE(stage->ground);
    const TerrainGround& ground = *stage->ground;
    const LandUseLayers& layers = stage->layers;
    ASSERT_FALSE(ground.bareMap.empty()) << "the coast has bare ground";
    ASSERT_FALSE(ground.detailAtlas.empty()) << "the coast's relief carries detail";
    std::string error;
    ASSERT_TRUE(upload(*stage, error)) << error;
    EXPECT_TRUE(terrain().onDevice());

    struct Row {
        GroundSlot slot;
        uint32_t width, height, layers, levels;
        DXGI_FORMAT format;
        std::vector<uint8_t> source; // the layers one after another
    };
    const std::vector<Row> rows = {
        {GroundSlot::BareMap, ground.forestAcross, ground.forestDown, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, ground.bareMap},
        {GroundSlot::BareTextures, kLookSide, kLookSide, 18, 4, DXGI_FORMAT_R8G8B8A8_UNORM, stage->look->texels},
        {GroundSlot::ZoneCells, 3, 2, 1, 1, DXGI_FORMAT_R16_UINT, bytesOf(layers.zoneIndex)},
        {GroundSlot::ZoneDistances, kZoneBrickSide, kZoneBrickSide, 2, 1, DXGI_FORMAT_R8_UNORM,
         std::vector<uint8_t>(layers.zoneBricks.begin(), layers.zoneBricks.begin() + 2 * kZoneTile)},
        {GroundSlot::TrackCells, 4, 2, 1, 1, DXGI_FORMAT_R32_UINT, bytesOf(layers.cellMarks)},
        {GroundSlot::TrackDistances, kTrackBrickSide, kTrackBrickSide, 1, 1, DXGI_FORMAT_R8G8_UNORM,
         std::vector<uint8_t>(layers.trackBricks.begin(), layers.trackBricks.begin() + kTrackTile)},
        {GroundSlot::PlanDistances, kPlanBrickSide, kPlanBrickSide, 2, 1, DXGI_FORMAT_R8G8B8A8_UNORM,
         layers.planBricks},
        {GroundSlot::ReliefDetail, ground.detailAcross, ground.detailDown, 1, 1, DXGI_FORMAT_R16_SNORM,
         bytesOf(ground.detailAtlas)},
    };
    for (const Row& row : rows) {
        const char* name = groundSlot(row.slot).name;
        D3D12Texture& texture = slot(row.slot);
        ASSERT_TRUE(texture.resource) << name;
        EXPECT_EQ(texture.width, row.width) << name;
        EXPECT_EQ(texture.height, row.height) << name;
        EXPECT_EQ(texture.slices, row.layers) << name;
        EXPECT_EQ(texture.mipLevels, row.levels) << name;
        EXPECT_EQ(texture.format, row.format) << name;
        const size_t layerBytes = size_t(row.width) * row.height * groundSlot(row.slot).bytesPerTexel;
        ASSERT_EQ(row.source.size(), layerBytes * row.layers) << name;
        for (uint32_t layer = 0; layer < row.layers; ++layer)
            EXPECT_TRUE(readLayer(row.slot, layer) ==
                        std::vector<uint8_t>(row.source.begin() + layer * layerBytes,
                                             row.source.begin() + (layer + 1) * layerBytes))
                << name << " layer " << layer;
    }
    // The look's chain was drawn on the device from its top level.
    const std::vector<uint8_t> lowest = readLayer(GroundSlot::BareTextures, 0, 3);
    EXPECT_EQ(lowest, (std::vector<uint8_t>{0x30, 0x60, 0x90, 0xFF}));
    EXPECT_EQ(terrain().lastUpload().lookText, "2 roles at 8 square");
    // The ground's paragraph of the main report tells them below its terrain line.
    const std::string report = terrain().groundReport(RendererOptions{}, "", 0, "", GroundPatchRecord{});
    EXPECT_NE(report.find("\n    the folder's look's pictures (world/terrain/ground_look): 2 roles at 8 square\n"),
              std::string::npos)
        << report;

    // The ways: the table in the first 768 elements, the cells' lists word for word after.
    D3D12Texture& ways = slot(GroundSlot::Ways);
    ASSERT_TRUE(ways.isBuffer);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(readBuffer(D3D12HubProbe::gpu(impl()), ways, 0, ways.byteSize, bytes, error)) << error;
    ASSERT_EQ(bytes.size(), (3072u + 8u) * 4u);
    std::vector<float> floats(bytes.size() / 4);
    std::memcpy(floats.data(), bytes.data(), bytes.size());
    EXPECT_TRUE(std::equal(layers.ways.begin(), layers.ways.end(), floats.begin()));
    EXPECT_TRUE(std::all_of(floats.begin() + 24, floats.begin() + 3072, [](float f) { return f == 0.0f; }));
    EXPECT_EQ(std::memcmp(bytes.data() + 3072 * 4, layers.wayLists.data(), 8 * 4), 0);
}

TEST_F(D3D12GroundLayerPartsTest, ALayerTheStageLacksIsLeftOutWithWhatHangsOnIt)
{
    using Slots = std::vector<GroundSlot>;
    const Slots all = {GroundSlot::BareMap,       GroundSlot::BareTextures, GroundSlot::ZoneCells,
                       GroundSlot::ZoneDistances, GroundSlot::TrackCells,   GroundSlot::TrackDistances,
                       GroundSlot::PlanDistances, GroundSlot::Ways,         GroundSlot::ReliefDetail};
    struct Case {
        const char* name;
        std::function<void(TerrainStage&)> change;
        Slots missing;
        const char* lookText;
    };
    const std::vector<Case> cases = {
        {"every layer", [](TerrainStage&) {}, {}, "2 roles at 8 square"},
        {"no track cells: their tiles and the ways stay off",
         [](TerrainStage& s) { s.layers.cellMarks.clear(); },
         {GroundSlot::TrackCells, GroundSlot::TrackDistances, GroundSlot::PlanDistances, GroundSlot::Ways},
         "2 roles at 8 square"},
        {"no zone cells: their tiles stay off",
         [](TerrainStage& s) { s.layers.zoneIndex.clear(); },
         {GroundSlot::ZoneCells, GroundSlot::ZoneDistances},
         "2 roles at 8 square"},
        {"no whole zone tile",
         [](TerrainStage& s) { s.layers.zoneBricks.resize(kZoneTile - 1); },
         {GroundSlot::ZoneDistances},
         "2 roles at 8 square"},
        {"no track or plan tile",
         [](TerrainStage& s) {
             s.layers.trackBricks.clear();
             s.layers.planBricks.resize(kPlanTile - 1);
         },
         {GroundSlot::TrackDistances, GroundSlot::PlanDistances},
         "2 roles at 8 square"},
        {"no ways", [](TerrainStage& s) { s.layers.ways.clear(); }, {GroundSlot::Ways}, "2 roles at 8 square"},
        {"no role named",
         [](TerrainStage& s) {
             auto look = smallLook();
             look->named = {};
             s.look = look;
         },
         {GroundSlot::BareTextures},
         ""},
        {"no look", [](TerrainStage& s) { s.look.reset(); }, {GroundSlot::BareTextures}, ""},
        {"no bare map and no relief detail",
         [](TerrainStage& s) {
             s.ground->bareMap.clear();
             s.ground->detailAtlas.clear();
         },
         {GroundSlot::BareMap, GroundSlot::ReliefDetail},
         "2 roles at 8 square"},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<TerrainStage> stage = coast();
        ASSERT_TRUE(stage->ground) << c.name;
        c.change(*stage);
        std::string error;
        ASSERT_TRUE(upload(*stage, error)) << c.name << ": " << error;
        for (const GroundSlot s : all) {
            const bool missing = std::find(c.missing.begin(), c.missing.end(), s) != c.missing.end();
            EXPECT_EQ(slot(s).resource == nullptr, missing) << c.name << ": " << groundSlot(s).name;
        }
        EXPECT_EQ(terrain().lastUpload().lookText, c.lookText) << c.name;
    }
    // A small bare map is read padded with zeros, never past its end.
    const std::unique_ptr<TerrainStage> stage = coast();
    stage->ground->bareMap.assign(8, 0xEE);
    std::string error;
    ASSERT_TRUE(upload(*stage, error)) << error;
    const std::vector<uint8_t> bare = readLayer(GroundSlot::BareMap, 0);
    ASSERT_EQ(bare.size(), size_t(stage->ground->forestAcross) * stage->ground->forestDown * 4);
    EXPECT_EQ(std::count(bare.begin(), bare.end(), uint8_t(0xEE)), 8);
    EXPECT_EQ(std::count(bare.begin(), bare.end(), uint8_t(0)), std::ptrdiff_t(bare.size() - 8));
}

TEST_F(D3D12GroundLayerPartsTest, ARefusedLayerStopsTheUploadWithItsSentence)
{
    // A first upload that succeeds, whose sizes and line the refused ones keep.
    const std::unique_ptr<TerrainStage> good = coast();
    ASSERT_TRUE(good->ground);
    std::string error;
    ASSERT_TRUE(upload(*good, error)) << error;
    const std::string line = terrain().lastUpload().line;
    const uint32_t width = terrain().lastUpload().groundWidth;
    ASSERT_FALSE(line.empty());

    struct Case {
        const char* name;
        std::function<void(TerrainStage&)> change;
        const char* sentence;
    };
    const std::vector<Case> cases = {
        {"a bare map of no width",
         [](TerrainStage& s) {
             s.ground->forestMap.clear();
             s.ground->forestAcross = 0;
         },
         "the bare map was refused: nothing to stage"},
        {"a named role with pictures of no size",
         [](TerrainStage& s) {
             auto look = smallLook();
             look->side = 0;
             s.look = look;
         },
         "the folder's look's pictures were refused: nothing to stage"},
        {"zone cells of no width", [](TerrainStage& s) { s.layers.zoneAcross = 0; },
         "the sites' zones were refused: nothing to stage"},
        {"track cells of no height", [](TerrainStage& s) { s.layers.cellsDown = 0; },
         "the tracks were refused: nothing to stage"},
        {"relief detail of no width", [](TerrainStage& s) { s.ground->detailAcross = 0; },
         "the relief's detail was refused: nothing to stage"},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<TerrainStage> stage = coast();
        ASSERT_TRUE(stage->ground) << c.name;
        c.change(*stage);
        EXPECT_FALSE(upload(*stage, error)) << c.name;
        EXPECT_EQ(error, c.sentence) << c.name;
        EXPECT_EQ(terrain().lastUpload().reason, c.sentence) << c.name;
        EXPECT_FALSE(terrain().onDevice()) << c.name;
        EXPECT_FALSE(slot(GroundSlot::KindTriangles).resource) << c.name << ": the parts after it are not made";
        EXPECT_FALSE(slot(GroundSlot::BuildingVertices).resource) << c.name;
        EXPECT_EQ(terrain().buildings().vertexCount, 0u) << c.name << ": the first batch was not finished";
        EXPECT_EQ(terrain().lastUpload().line, line) << c.name;
        EXPECT_EQ(terrain().lastUpload().groundWidth, width) << c.name;
        EXPECT_EQ(terrain().uploads(), 1u) << c.name;
    }

    // The device refuses the look's pictures, the largest part: its message, then the
    // device's own words.
    const std::unique_ptr<TerrainStage> stage = coast();
    auto look = std::make_shared<GroundLook>();
    look->side = 128;
    look->named[0] = true;
    look->texels.assign(size_t(128) * 128 * 4 * 18, 0x40);
    stage->look = look;
    stage->ground->canopyKinds = 0;
    D3D12HubProbe::gpu(impl()).setRefusalThreshold(1024 * 1024);
    EXPECT_FALSE(upload(*stage, error));
    D3D12HubProbe::gpu(impl()).setRefusalThreshold(0);
    EXPECT_EQ(error, "the folder's look's pictures were refused: refused by `renderer info d3d12 refuse` (1 MB)");
    EXPECT_EQ(terrain().lastUpload().reason, error);
    EXPECT_TRUE(slot(GroundSlot::Density).resource) << "the parts before it were made";
    EXPECT_FALSE(slot(GroundSlot::Water).resource);

    // The next good upload clears the reason.
    ASSERT_TRUE(upload(*good, error)) << error;
    EXPECT_EQ(terrain().lastUpload().reason, "");
    EXPECT_EQ(terrain().uploads(), 2u);
}

TEST_F(D3D12GroundLayerPartsTest, AnUploadRestartsTheStandCaptureAndKeepsItsCountsSizesAndLine)
{
    // A finished capture and one under way, as a frame would leave them.
    StandCapture& stands = terrain().stands();
    D3D12TextureDesc desc;
    desc.width = desc.height = 4;
    desc.slices = 2;
    desc.format = DXGI_FORMAT_R16G16B16A16_FLOAT;
    desc.shaderView = true;
    ASSERT_TRUE(D3D12HubProbe::gpu(impl()).createCommittedTexture(desc, stands.result, nullptr));
    ASSERT_TRUE(D3D12HubProbe::gpu(impl()).createCommittedTexture(desc, stands.skyArray, nullptr));
    ASSERT_TRUE(D3D12HubProbe::gpu(impl()).createCommittedTexture(desc, stands.sunArray, nullptr));
    stands.done = true;
    stands.identity = 77;
    stands.workMade = true;
    stands.nextKind = 3;
    stands.error = "stand capture texture allocation failed: no room";
    const uint64_t bakes = stands.bakes = 4;

    const std::unique_ptr<TerrainStage> stage = coast();
    ASSERT_TRUE(stage->ground);
    std::string error;
    ASSERT_TRUE(upload(*stage, error)) << error;
    EXPECT_FALSE(stands.result.resource) << "the captured texture emptied";
    EXPECT_FALSE(stands.skyArray.resource);
    EXPECT_FALSE(stands.sunArray.resource);
    EXPECT_FALSE(stands.done);
    EXPECT_EQ(stands.identity, 0u);
    EXPECT_FALSE(stands.underWay());
    EXPECT_EQ(stands.nextKind, 0u);
    EXPECT_EQ(stands.error, "") << "captured again for the new ground";
    EXPECT_EQ(stands.bakes, bakes) << "the report's count of bakes goes on";

    const TerrainGround& ground = *stage->ground;
    ASSERT_FALSE(ground.buildingVertices.empty()) << "the town block has a wall";
    EXPECT_EQ(terrain().buildings().count, ground.buildingVertices.size() / 12);
    EXPECT_EQ(terrain().buildings().vertexCount, uint32_t(ground.mostBuildingVertices));
    EXPECT_GT(terrain().buildings().vertexCount, 0u);
    EXPECT_EQ(terrain().lastUpload().groundWidth, ground.heightsAcross);
    EXPECT_EQ(terrain().lastUpload().groundHeight, ground.heightsDown);
    EXPECT_EQ(terrain().lastUpload().colourWidth, ground.texelsAcross);
    EXPECT_EQ(terrain().lastUpload().colourHeight, ground.texelsDown);
    EXPECT_EQ(terrain().lastUpload().pageCount, uint32_t(stage->set->pages.size()));
    EXPECT_EQ(terrain().lastUpload().reason, "");

    // One task a part (a part a slot filled) and the city's.
    const size_t parts = size_t(std::count_if(terrain().slots().begin(), terrain().slots().end(),
                                              [](const D3D12Texture& t) { return t.resource != nullptr; }));
    const std::regex line("staged by " + std::to_string(parts + 1) +
                          " workers in [0-9]+ \\(the longest [0-9]+, the city's [0-9]+; [0-9]+ of work in all\\), "
                          "made and recorded here in [0-9]+");
    EXPECT_TRUE(std::regex_match(terrain().lastUpload().line, line)) << terrain().lastUpload().line;

    // The report reads the sizes and the line the upload kept.
    RendererOptions options = D3D12HubProbe::planes(impl()).options();
    options.terrainMode = TerrainMode::advanced;
    D3D12HubProbe::planes(impl()).setOptions(options);
    const std::string report = impl().mainReport();
    const std::string sizes = "(heights " + std::to_string(ground.heightsAcross) + "x" +
                              std::to_string(ground.heightsDown) + ", colour " + std::to_string(ground.texelsAcross) +
                              "x" + std::to_string(ground.texelsDown) + ", " +
                              std::to_string(stage->set->pages.size()) + " pages;";
    EXPECT_NE(report.find(sizes), std::string::npos) << report;
    EXPECT_NE(report.find("    the last upload, ms: " + terrain().lastUpload().line + "\n"), std::string::npos)
        << report;
}

} // namespace
} // namespace qv::test
