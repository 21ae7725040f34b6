#include "../d3d12_renderer_rig.h"

#include "d3d12_terrain_probe.h"
#include "render/d3d12/device/d3d12_readbacks.h"
#include "render/d3d12/device/d3d12_target_clears.h"
#include "render/d3d12/ground/d3d12_forest_objects.h"
#include "render/d3d12/ground/d3d12_terrain.h"
#include "render/pass_prep/water_block.h"
#include "world/ground/small_ground_scene.h"
#include "world/ground/terrain_stage.h"
#include "world/render_settings/renderer_options.h"
#include "world/trees/tree_buckets.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace qv::test {
namespace {

class D3D12FarCardsTest : public D3D12RendererRig {};

// A far tree's record: foot x, y (down), z, crown radius, height; upright, species 0.
std::array<float, 16> farTree(float x, float y, float z, float crown, float height)
{
    return {x, y, z, crown, height, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
}

// Four far cards seen from the small ground's camera (5 up at z -12, looking along z): a tall
// tree at z 20 whose crown fills the middle of the picture, two small trees floating behind
// that crown at z 52 and 84, and one as small at z 84 off to its right, against the sky.
const std::array<std::array<float, 16>, 4> kFarForest = {{farTree(0, 0, 20, 3, 12), farTree(0.5f, -10.2f, 52, 1, 3),
                                                          farTree(0, -13.5f, 84, 1, 3), farTree(20, -13.5f, 84, 1, 3)}};

TEST_F(D3D12FarCardsTest, TheCardsNearerCardsCoverAreLeftOutAndThePictureHolds)
{
    auto renderer = make({}, {});
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    impl.checkStageReady();
    D3D12Gpu& gpu = D3D12HubProbe::gpu(impl);
    D3D12Terrain& terrain = D3D12HubProbe::terrain(impl);
    ASSERT_TRUE(terrain.deviceObjectsMade()) << D3D12HubProbe::terrainReason(impl);
    D3D12TerrainProbe::onDevice(terrain) = true;
    std::string error;

    const auto picture = [&](D3D12Texture& slot, DXGI_FORMAT format, uint32_t bytes, const void* texels) {
        D3D12TextureDesc desc;
        desc.width = desc.height = 4;
        desc.format = format;
        desc.shaderView = true;
        ASSERT_TRUE(gpu.createCommittedTexture(desc, slot, &error)) << error;
        gpu.uploadTexels(slot, texels, int32_t(4 * bytes), 0, 0, 4, 4, bytes, 0);
    };
    const std::vector<uint32_t> colour(16, kSmallGroundColour);
    const std::vector<uint16_t> heights(16, 0);
    picture(terrain.slots()[size_t(GroundSlot::Height)], DXGI_FORMAT_R16_UNORM, 2, heights.data());
    picture(terrain.slots()[size_t(GroundSlot::Colour)], DXGI_FORMAT_R8G8B8A8_UNORM, 4, colour.data());
    const std::vector<uint8_t> cover = smallGroundCover();
    picture(terrain.slots()[size_t(GroundSlot::Cover)], DXGI_FORMAT_R8_UINT, 1, cover.data());
    TerrainStage stage{TerrainStageTasks{}};
    setSmallGround(stage);

    // The trees stand in the far bucket as the cull leaves them: its count in word 3, each far
    // row's draw as the cull's arguments make it.
    D3D12ForestObjects forest;
    ASSERT_TRUE(forest.createForestObjects(gpu, D3D12HubProbe::pipelines(impl), D3D12HubProbe::drawState(impl),
                                           D3D12HubProbe::mipChain(impl), smallTreeAssets(), error))
        << error;
    ASSERT_EQ(forest.info[4 + 3], 3u) << "the far level's one card";
    terrain.useForest(&forest);
    D3D12ForestObjects* current = &forest;
    stage.forest.instances.resize(3);
    const auto place = [&](const std::vector<size_t>& trees) {
        D3D12ForestObjects& forest = *current;
        std::vector<float> records;
        for (size_t t : trees)
            records.insert(records.end(), kFarForest[t].begin(), kFarForest[t].end());
        const uint32_t count = uint32_t(trees.size());
        ASSERT_TRUE(
            gpu.updateBuffer(forest.culled, uint64_t(treeBucketBase(3)) * 64, records.data(), records.size() * 4));
        std::array<uint32_t, 24> words{};
        words[3] = count;
        ASSERT_TRUE(gpu.updateBuffer(forest.counters, 0, words.data(), sizeof words));
        std::array<uint32_t, 5 * D3D12ForestObjects::kArgumentRows> arguments{};
        for (size_t row = 0; row < 16; ++row) {
            const std::array<uint32_t, 8>& slot = forest.slots[row];
            const uint32_t kept = slot[0] == 3 ? count : 0;
            const bool flat = forest.cardIndices.resource && slot[3] != 0;
            const uint32_t draw[5] = {flat ? slot[1] * kept : slot[1], flat ? 1u : kept, slot[2], 0, 0};
            std::memcpy(&arguments[row * 5], draw, sizeof draw);
        }
        ASSERT_TRUE(gpu.updateBuffer(forest.arguments, 0, arguments.data(), sizeof arguments));
    };

    WaterBlock waterBlock;
    buildWaterBlock(waterBlock, &stage.water, RendererOptions{}, {0.0f, -1.0f, 0.0f});
    constexpr uint32_t kSide = kSmallGroundSide;
    D3D12TextureDesc colourDesc;
    colourDesc.width = colourDesc.height = kSide;
    colourDesc.format = DXGI_FORMAT_R8G8B8A8_UNORM;
    colourDesc.renderTarget = true;
    D3D12Texture target;
    ASSERT_TRUE(gpu.createCommittedTexture(colourDesc, target, &error)) << error;
    D3D12TextureDesc depthDesc;
    depthDesc.width = depthDesc.height = kSide;
    depthDesc.format = DXGI_FORMAT_D32_FLOAT;
    depthDesc.depth = true;
    D3D12Texture depth;
    ASSERT_TRUE(gpu.createCommittedTexture(depthDesc, depth, &error)) << error;

    TerrainPassSettings settings;
    settings.depth = true;
    GroundFrame frame;
    frame.stage = &stage;
    frame.settings = &settings;
    frame.camera = gpu.uploadConstants(&stage.constants, sizeof stage.constants, sizeof stage.constants);
    frame.secondCamera = frame.camera;
    frame.water = gpu.uploadConstants(&waterBlock, sizeof waterBlock, sizeof waterBlock);
    frame.view.DepthEnable = TRUE;
    frame.view.DepthWriteMask = D3D12_DEPTH_WRITE_MASK_ALL;
    frame.view.DepthFunc = D3D12_COMPARISON_FUNC_GREATER_EQUAL;
    frame.maskCountersEqual = true;
    frame.viewport = {0, 0, float(kSide), float(kSide), 0, 1};
    frame.scissor = {0, 0, LONG(kSide), LONG(kSide)};
    D3D12DrawState& state = D3D12HubProbe::drawState(impl);
    DisplayMap map;
    map.width = map.height = float(kSide);
    map.targetWidth = map.targetHeight = kSide;
    impl.stageViewConstants(map, false);
    state.setBlend(D3D12HubProbe::fixedStates(impl).opaqueBlend, nullptr);

    // Each draw is a frame of its own, the test made as its draw begins unless `untested`.
    const float sky[4] = {0, 0, 1, 1};
    struct Drawn {
        std::vector<uint8_t> picture;
        std::array<uint32_t, 32> counts{};
        uint64_t listedRows = 0;
    };
    const auto drawn = [&](const std::vector<size_t>& trees, bool untested, Drawn& out) {
        ASSERT_NO_FATAL_FAILURE(place(trees));
        D3D12ForestObjects& forest = *current;
        ++frame.frameSerial;
        if (untested) {
            D3D12TerrainProbe::forestCull(terrain).farCardsSerial = frame.frameSerial;
            D3D12TerrainProbe::forestCull(terrain).farCardsTested = false;
        }
        state.targets[0] = &target;
        state.depthTarget = &depth;
        state.targetsChanged = true;
        clearColourTarget(gpu, target, sky);
        clearDepthTarget(gpu, depth, true, false, 0.0f);
        ASSERT_TRUE(terrain.drawGround(gpu, state, frame));
        EXPECT_EQ(terrain.counts().frame.failedDraws, 0u) << state.failure;
        EXPECT_EQ(terrain.counts().frame.failedDispatches, 0u);
        out.listedRows = terrain.counts().frame.farListedRows;
        uint32_t pitch = 0;
        ASSERT_TRUE(gpu.readPlaneRect(target, 0, 0, kSide, kSide, out.picture, pitch));
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(readBuffer(gpu, forest.counters, 0, 128, bytes, error)) << error;
        std::memcpy(out.counts.data(), bytes.data(), sizeof out.counts);
    };

    // The two cards behind the tall tree's crown are left out, the tall tree and the one off to
    // its right listed once each, and the far rows drawn from the list; the picture is the same,
    // bit for bit, as the one drawn with every card.
    Drawn all, untested, bare, behind, side;
    drawn({0, 1, 2, 3}, false, all);
    EXPECT_TRUE(terrain.forestCull().farCardsTested) << terrain.forestCull().farCardsReason;
    EXPECT_EQ(all.counts[25], 4u) << "the far cards tested";
    ASSERT_EQ(all.counts[24], 2u) << "the far cards listed";
    std::vector<uint8_t> bytes;
    const uint64_t list = uint64_t(treeBucketBase(3) + D3D12ForestObjects::kBuckets[3]) * 64;
    ASSERT_TRUE(readBuffer(gpu, forest.culled, list, 8, bytes, error)) << error;
    std::array<uint32_t, 2> listed{};
    std::memcpy(listed.data(), bytes.data(), 8);
    EXPECT_EQ((1u << listed[0]) | (1u << listed[1]), 0b1001u) << "the tall tree and the one beside it";
    EXPECT_GT(all.listedRows, 0u);
    drawn({0, 1, 2, 3}, true, untested);
    EXPECT_EQ(untested.listedRows, 0u);
    EXPECT_TRUE(all.picture == untested.picture) << "the cards left out changed the picture";
    // The card against the sky shows: without it the picture differs.
    drawn({0, 1, 2}, true, bare);
    EXPECT_FALSE(untested.picture == bare.picture) << "the card beside the crown does not show";
    // Without the tall tree nothing covers the two behind it: all three are kept, and they show.
    drawn({1, 2, 3}, false, behind);
    EXPECT_EQ(behind.counts[24], 3u);
    drawn({3}, true, side);
    EXPECT_FALSE(behind.picture == side.picture) << "the two cards behind the crown do not show";

    // A crown open down its middle does not surely cover the cards behind it there: all four
    // are kept (every card shows the same opened view, so the two behind show little).
    TreeAssets open = smallTreeAssets();
    for (uint32_t row = 0; row < kImpostorSide; ++row)
        for (uint32_t column = 0; column < kImpostorSide; ++column)
            if (std::abs((float(column) + 0.5f) / kImpostorSide - 0.5f) < 0.1f)
                open.impostors.colourTexels[size_t(row) * kImpostorSide + column] = 0;
    D3D12ForestObjects opened;
    ASSERT_TRUE(opened.createForestObjects(gpu, D3D12HubProbe::pipelines(impl), D3D12HubProbe::drawState(impl),
                                           D3D12HubProbe::mipChain(impl), open, error))
        << error;
    terrain.useForest(&opened);
    current = &opened;
    Drawn through, throughUntested;
    drawn({0, 1, 2, 3}, false, through);
    EXPECT_EQ(through.counts[24], 4u) << "a card behind the opening was left out";
    drawn({0, 1, 2, 3}, true, throughUntested);
    EXPECT_TRUE(through.picture == throughUntested.picture);
    terrain.useForest(nullptr);
}

} // namespace
} // namespace qv::test
