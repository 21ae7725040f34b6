#include "d3d12_renderer_rig.h"
#include "d3d12_small_ground_targets.h"

#include "platform/gfx/d3d12_device.h"

#include "render/d3d12/pipelines/d3d12_world_programs.h"
#include "world/atmosphere/atmo_model_block.h"

#include "render/d3d12/device/d3d12_readbacks.h"
#include "render/d3d12/device/d3d12_target_clears.h"
#include "render/d3d12/ground/d3d12_forest_objects.h"
#include "render/d3d12/ground/d3d12_terrain.h"
#include "render/d3d12/ground/d3d12_terrain_probe.h"
#include "render/pass_prep/water_block.h"
#include "render/present/gpu_timing.h"
#include "render/present/stamping_gpu_clock.h"
#include "world/ground/small_ground_scene.h"
#include "world/ground/terrain_stage.h"
#include "world/render_settings/renderer_options.h"
#include "world/terrain/ground_water.h"
#include "world/trees/tree_buckets.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace qv::test {
namespace {

class D3D12TerrainPictureTest : public D3D12RendererRig {};

TEST_F(D3D12TerrainPictureTest, TheAdvancedGroundIsDrawnThroughTheExecutor)
{
    gfx::D3d12Config config;
    config.allOptionalFeatures = true; // image-based shading rates among them
    auto renderer = make({}, config);
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    impl.checkStageReady();
    ASSERT_TRUE(D3D12HubProbe::worldPrograms(impl).made);
    ASSERT_TRUE(D3D12HubProbe::worldPrograms(impl).groundReason.empty())
        << D3D12HubProbe::worldPrograms(impl).groundReason;
    D3D12Gpu& gpu = D3D12HubProbe::gpu(impl);
    // The first readiness check made the ground renderer's device objects too.
    D3D12Terrain& terrain = D3D12HubProbe::terrain(impl);
    ASSERT_TRUE(terrain.deviceObjectsMade()) << D3D12HubProbe::terrainReason(impl);
    std::string error;
    // The frame is counted: `renderer info pipeline` arms it.
    EXPECT_EQ(impl.infoReport("pipeline"), "armed: the next frame's ground is counted; ask again\n");
    D3D12TerrainProbe::onDevice(terrain) = true;

    // A small ground's maps in place of an uploaded one.
    const auto picture = [&](D3D12Texture& slot, DXGI_FORMAT format, uint32_t bytes, const void* texels) {
        D3D12TextureDesc desc;
        desc.width = desc.height = 4;
        desc.format = format;
        desc.shaderView = true;
        ASSERT_TRUE(gpu.createCommittedTexture(desc, slot, &error)) << error;
        gpu.uploadTexels(slot, texels, int32_t(4 * bytes), 0, 0, 4, 4, bytes, 0);
    };
    const std::vector<uint32_t> colour(16, 0xFF408040u);
    const std::vector<uint16_t> heights(16, 0);
    picture(terrain.slots()[size_t(GroundSlot::Height)], DXGI_FORMAT_R16_UNORM, 2, heights.data());
    picture(terrain.slots()[size_t(GroundSlot::Colour)], DXGI_FORMAT_R8G8B8A8_UNORM, 4, colour.data());
    const std::vector<uint8_t> cover = smallGroundCover();
    picture(terrain.slots()[size_t(GroundSlot::Cover)], DXGI_FORMAT_R8_UINT, 1, cover.data());

    TerrainStage stage{TerrainStageTasks{}};
    setSmallGround(stage);
    {
        const std::vector<uint8_t> fields = smallGroundWaterFields();
        D3D12TextureDesc desc;
        desc.width = 16;
        desc.height = 8;
        desc.format = DXGI_FORMAT_R8G8B8A8_UNORM;
        desc.shaderView = true;
        D3D12Texture& slot = terrain.slots()[size_t(GroundSlot::Water)];
        ASSERT_TRUE(gpu.createCommittedTexture(desc, slot, &error)) << error;
        gpu.uploadTexels(slot, fields.data(), 64, 0, 0, 16, 8, 4, 0);
    }
    // The forest's objects, three trees culled into bucket 0 and the rows' indexed draws as
    // the culling writes them.
    D3D12ForestObjects forest;
    ASSERT_TRUE(forest.createForestObjects(gpu, D3D12HubProbe::pipelines(impl), D3D12HubProbe::drawState(impl),
                                           D3D12HubProbe::mipChain(impl), smallTreeAssets(), error))
        << error;
    const std::vector<float> trees = smallForestRecords();
    ASSERT_TRUE(gpu.updateBuffer(forest.culled, 0, trees.data(), trees.size() * 4));
    std::array<uint32_t, 80> arguments{};
    for (size_t row = 0; row < 16; ++row) {
        const std::array<uint32_t, 8>& slot = forest.slots[row];
        const uint32_t draw[5] = {slot[1], slot[0] == 0 ? 3u : 0u, slot[2], 0, 0};
        std::memcpy(&arguments[row * 5], draw, sizeof draw);
    }
    ASSERT_TRUE(gpu.updateBuffer(forest.arguments, 0, arguments.data(), sizeof arguments));
    terrain.useForest(&forest);
    stage.forest.instances.resize(3);

    // The frame's water block, as both backends build it, with the sun overhead.
    WaterBlock waterBlock;
    buildWaterBlock(waterBlock, &stage.water, RendererOptions{}, {0.0f, -1.0f, 0.0f});
    std::array<float, 80> water{};
    static_assert(sizeof waterBlock == sizeof water);
    std::memcpy(water.data(), &waterBlock, sizeof water);

    constexpr uint32_t kSide = kSmallGroundSide;
    SmallGroundTargets targets;
    ASSERT_TRUE(targets.make(gpu, error)) << error;
    D3D12Texture& target = targets.colour;
    D3D12Texture& depth = targets.depth;
    const D3D12TextureDesc& depthDesc = targets.depthDesc;
    const float sky[4] = {0, 0, 1, 1};

    TerrainPassSettings settings;
    settings.depth = true;
    // The shared programs alone, as the Direct3D 11 backend draws them, until the variants'
    // frame below.
    settings.patchPrograms = false;
    GroundFrame frame;
    frame.stage = &stage;
    frame.settings = &settings;
    frame.frameSerial = 1;
    frame.camera = gpu.uploadConstants(&stage.constants, sizeof stage.constants, sizeof stage.constants);
    frame.secondCamera = frame.camera;
    frame.water = gpu.uploadConstants(water.data(), sizeof water, sizeof water);
    frame.view.DepthEnable = TRUE;
    frame.view.DepthWriteMask = D3D12_DEPTH_WRITE_MASK_ALL;
    frame.view.DepthFunc = D3D12_COMPARISON_FUNC_GREATER_EQUAL;
    frame.maskCountersEqual = true;
    frame.viewport = {0, 0, float(kSide), float(kSide), 0, 1};
    frame.scissor = {0, 0, LONG(kSide), LONG(kSide)};
    D3D12DrawState& state = D3D12HubProbe::drawState(impl);
    state.targets[0] = &target;
    state.depthTarget = &depth;
    state.targetsChanged = true;
    DisplayMap map;
    map.width = map.height = float(kSide);
    map.targetWidth = map.targetHeight = kSide;
    impl.stageViewConstants(map, false);
    state.setBlend(D3D12HubProbe::fixedStates(impl).opaqueBlend, nullptr);
    ASSERT_TRUE(terrain.drawGround(gpu, state, frame));
    EXPECT_EQ(terrain.counts().frame.failedDraws, 0u) << state.failure;
    EXPECT_GT(terrain.counts().frame.colourGroups, 0u);

    std::vector<uint8_t> bytes;
    uint32_t pitch = 0;
    ASSERT_TRUE(gpu.readPlaneRect(target, 0, 0, kSide, kSide, bytes, pitch));
    const auto pixel = [&](uint32_t x, uint32_t y) {
        uint32_t word;
        std::memcpy(&word, &bytes[size_t(y) * pitch + x * 4], 4);
        return word;
    };
    // The same ground as the Direct3D 11 backend's world test, in the same pixels.
    expectSmallGround(pixel);
    expectSmallForest(pixel);
    EXPECT_GT(terrain.counts().frame.foliageColour, 0u);

    // The near trees' colour rows are drawn by the programs of their parts, the wood's (with
    // nothing cut out) and the leaves' each a pipeline of its own, and the picture is the one
    // the general program draws where a guide-writing twin stands in for it, both rows then
    // through one pipeline.
    {
        gfx::D3d12Device& device = *static_cast<gfx::D3d12Device*>(gpu.device());
        const auto meshRows = [&] {
            clearColourTarget(gpu, target, sky);
            clearDepthTarget(gpu, depth, true, false, 0.0f);
            gpu.finish();
            static_cast<void>(device.work().draws().take());
            EXPECT_TRUE(terrain.drawGround(gpu, state, frame));
            EXPECT_EQ(terrain.counts().frame.failedDraws, 0u) << state.failure;
            gpu.finish();
            std::array<gfx::D3d12Held<ID3D12PipelineState>, 2> pipelines{};
            for (const auto& work : device.work().draws().take())
                if (work.state.argumentBuffer == forest.arguments.resource.Get() && work.args.argumentOffset < 40)
                    pipelines[work.args.argumentOffset / 20] = work.state.pipelineState;
            EXPECT_TRUE(pipelines[0] && pipelines[1]) << "the wood and the leaves each drawn";
            std::vector<uint8_t> shown;
            EXPECT_TRUE(gpu.readPlaneRect(target, 0, 0, kSide, kSide, shown, pitch));
            return std::make_pair(shown, pipelines[0] == pipelines[1]);
        };
        const auto [byPart, byPartShared] = meshRows();
        const D3D12Program* general = D3D12HubProbe::worldPrograms(impl).terrain[8];
        ASSERT_NE(general, nullptr);
        state.variants[general->id] = general;
        const auto [byGeneral, generalShared] = meshRows();
        state.variants.erase(general->id);
        EXPECT_FALSE(byPartShared) << "the wood and the leaves drawn through one pipeline";
        EXPECT_TRUE(generalShared);
        EXPECT_TRUE(byPart == bytes) << "the trees' picture moved from one frame to the next";
        EXPECT_TRUE(byPart == byGeneral) << "the parts' programs draw another picture than the general one";
    }

    // The same three trees a little further off, in the intermediate bucket, drawn as single
    // cards and turned a quarter, so that a card standing at its tree's turn would be seen
    // edge-on: each faces the eye and shows its baked view, a crown of leaves over its trunk,
    // so the middle of each crown (1.5 units either side, 6 to 9 up) is leaf-coloured against
    // the sky, and the card is cut out where its view is bare: beside the trunk, under the
    // crown (1 to 2 units either side, 1.5 to 3 up), the ground behind shows through.
    {
        std::vector<float> turned = trees;
        for (size_t t = 0; t < 3; ++t) {
            turned[t * 16 + 10] = 0; // the cosine and sine of a quarter turn
            turned[t * 16 + 11] = 1;
        }
        ASSERT_TRUE(
            gpu.updateBuffer(forest.culled, uint64_t(treeBucketBase(1)) * 64, turned.data(), turned.size() * 4));
        std::array<uint32_t, 80> cardArguments{};
        for (size_t row = 0; row < 16; ++row) {
            const std::array<uint32_t, 8>& slot = forest.slots[row];
            // A flat row draws all its trees' corners as one instance, as the argument pass writes it.
            const uint32_t trees = slot[0] == 1 ? 3u : 0u;
            const bool flat = slot[3] != 0;
            const uint32_t draw[5] = {flat ? slot[1] * trees : slot[1], flat ? 1u : trees, slot[2], 0, 0};
            std::memcpy(&cardArguments[row * 5], draw, sizeof draw);
        }
        ASSERT_TRUE(gpu.updateBuffer(forest.arguments, 0, cardArguments.data(), sizeof cardArguments));
        clearColourTarget(gpu, target, sky);
        clearDepthTarget(gpu, depth, true, false, 0.0f);
        ASSERT_TRUE(terrain.drawGround(gpu, state, frame));
        EXPECT_EQ(terrain.counts().frame.failedDraws, 0u) << state.failure;
        ASSERT_TRUE(gpu.readPlaneRect(target, 0, 0, kSide, kSide, bytes, pitch));
        const auto screen = [&](float worldX, float worldY) {
            constexpr float kDepthAt = 16;
            return std::array<uint32_t, 2>{uint32_t((worldX / kDepthAt * 0.5f + 0.5f) * kSide),
                                           uint32_t((0.5f - (worldY - 5) / kDepthAt * 0.5f) * kSide)};
        };
        for (const float x : {-8.0f, 0.0f, 8.0f}) {
            const std::array<uint32_t, 2> from = screen(x - 1.5f, 9), to = screen(x + 1.5f, 6);
            uint32_t leafy = 0, all = 0;
            for (uint32_t py = from[1]; py < to[1]; ++py) {
                for (uint32_t px = from[0]; px < to[0]; ++px, ++all) {
                    const uint32_t w = pixel(px, py);
                    const uint32_t r = w & 0xFF, g = (w >> 8) & 0xFF, b = (w >> 16) & 0xFF;
                    leafy += w != kSmallGroundSky && g > r && g > b ? 1 : 0;
                }
            }
            EXPECT_GT(all, 40u);
            EXPECT_EQ(leafy, all) << "the card at " << x << " shows " << leafy << " leaf pixels of " << all;
            // A card is drawn as one triangle reaching past it: over the card's top, where the
            // triangle still reaches, the sky shows.
            const std::array<uint32_t, 2> over = screen(x - 1.5f, 13), top = screen(x + 1.5f, 10.5f);
            uint32_t sky = 0, above = 0;
            for (uint32_t py = over[1]; py < top[1]; ++py)
                for (uint32_t px = over[0]; px < top[0]; ++px, ++above)
                    sky += pixel(px, py) == kSmallGroundSky ? 1 : 0;
            EXPECT_GT(above, 40u);
            EXPECT_EQ(sky, above) << "over the card at " << x;
            for (const float side : {-1.0f, 1.0f}) {
                const std::array<uint32_t, 2> near = screen(x + side, 3), far = screen(x + 2 * side, 1.5f);
                uint32_t ground = 0, bare = 0;
                for (uint32_t py = near[1]; py < far[1]; ++py) {
                    for (uint32_t px = std::min(near[0], far[0]); px < std::max(near[0], far[0]); ++px, ++bare)
                        ground += nearWord(pixel(px, py), kSmallGroundColour) ? 1 : 0;
                }
                EXPECT_GT(bare, 10u);
                EXPECT_EQ(ground, bare) << "beside the trunk of the card at " << x << ", side " << side;
            }
        }
        ASSERT_TRUE(gpu.updateBuffer(forest.arguments, 0, arguments.data(), sizeof arguments));
    }

    // The counted frame's table, each patch tested alone into the finished depth.
    gpu.finish();
    const std::string table = impl.infoReport("pipeline");
    EXPECT_EQ(table.rfind("ground pipeline, frame 1: ", 0), 0u) << table;
    EXPECT_NE(table.find("  near patches  "), std::string::npos) << table;
    EXPECT_NE(table.find("patches tested alone into the finished depth: 8 of 8\n"), std::string::npos) << table;
    EXPECT_EQ(terrain.countedFrame().failedPatchTests, 0u);
    // The three near trees' crowns are a few pixels wide at their depth, so their twigs (a
    // model's 128 of two rings of three sides) are far under a pixel thick: the device drops
    // every twig's triangles before it sets them up, and nothing else of the trees', while
    // the picture above kept each tree.
    {
        const size_t at = table.find("  near foliage  ");
        ASSERT_NE(at, std::string::npos) << table;
        std::istringstream row(table.substr(at + 16));
        uint64_t vertices = 0, runs = 0, in = 0, clipped = 0, out = 0;
        row >> vertices >> runs >> in >> clipped >> out;
        const TreeAssets models = smallTreeAssets();
        const uint64_t twigs = (models.barkIndices[0] - models.twigsFrom[0]) / 3;
        EXPECT_EQ(twigs, 128u * 2 * 3 * 2);
        // (A few other triangles cut at the view's edge come out as two.)
        EXPECT_NEAR(double(in) - double(out), 3.0 * double(twigs), 24.0) << table;
    }

    // A frame shaded by a rate image: the image is set over the ground's draws and taken
    // away after; the plain colour patch draws take its rates, every other draw its own.
    // The frames before set no rates at all.
    gfx::D3d12Device& device = *static_cast<gfx::D3d12Device*>(gpu.device());
    for (const auto& work : device.work().draws().take()) {
        EXPECT_FALSE(work.state.shadingRateImage);
        EXPECT_EQ(work.state.shadingRateCombiners[1], 0u);
    }
    D3D12Texture rates;
    {
        D3D12TextureDesc desc;
        desc.width = desc.height = 4;
        desc.format = DXGI_FORMAT_R8_UINT;
        desc.shaderView = true;
        ASSERT_TRUE(gpu.createCommittedTexture(desc, rates, &error)) << error;
    }
    // Drawn twice: with the depth laid first the colour patches draw over equal depth and
    // keep their own rate; without, they take the image's.
    frame.rateImage = &rates;
    EXPECT_TRUE(terrain.drawGround(gpu, state, frame));
    const uint64_t equalGroups = terrain.counts().frame.colourGroups;
    settings.depthFirst = "none";
    EXPECT_TRUE(terrain.drawGround(gpu, state, frame));
    settings.depthFirst = "all";
    frame.rateImage = nullptr;
    EXPECT_EQ(terrain.counts().frame.failedDraws, 0u) << state.failure;
    uint64_t imageRated = 0;
    uint64_t overridden = 0;
    gpu.finish();
    const auto works = device.work().draws().take();
    for (const auto& work : works) {
        imageRated += work.state.shadingRateImage ? 1 : 0;
        overridden += work.state.shadingRateCombiners[1] == uint32_t(D3D12_SHADING_RATE_COMBINER_OVERRIDE) ? 1 : 0;
        EXPECT_EQ(work.state.shadingRateCombiners[0], 0u) << "the first combiner passes through";
    }
    EXPECT_GT(imageRated, equalGroups + terrain.counts().frame.colourGroups);
    EXPECT_EQ(overridden, terrain.counts().frame.colourGroups) << "the second frame's colour patch groups alone";
    for (const std::string& m : device.messages())
        ADD_FAILURE() << m;

    // While probes are on, the ground stamps the haze grid and its start (and the far cards'
    // test's three passes, which this frame's empty far bucket leaves out), each patch pass its
    // own and each group its ring, pass and level, each forest pass its ring and pass (the far
    // ring has no patches here).
    ProbedTiming probed;
    frame.timing = &probed.timing;
    settings.depthFirst = "none";
    EXPECT_TRUE(terrain.drawGround(gpu, state, frame));
    settings.depthFirst = "all";
    frame.timing = nullptr;
    const std::vector<std::string> names = probed.labels();
    const std::vector<std::string> probes = {"haze grid",       "ground start", "near forest depth", "near barriers",
                                             "near patches L2", "near forest",  "far barriers"};
    EXPECT_EQ(names, probes);

    // The forest's counts read back leave a row of a kind with none undrawn: no trees of any
    // kind, no draw and no tree in the picture; trees of kind 0 alone, its three rows with
    // indices (its card level's wood has none) each in the depth and the colour pass, of the
    // eleven draws of the six rows with indices of all ten (the far bucket's one in its colour
    // pass alone).
    D3D12TerrainProbe::forestCountsRead(terrain) = true;
    D3D12TerrainProbe::forestCounts(terrain).fill(0);
    const uint64_t allRows = terrain.counts().frame.foliageColour;
    // The ground drawn again into the cleared targets and read back.
    const auto redraw = [&] {
        clearColourTarget(gpu, target, sky);
        clearDepthTarget(gpu, depth, true, false, 0.0f);
        EXPECT_TRUE(terrain.drawGround(gpu, state, frame));
        EXPECT_EQ(terrain.counts().frame.failedDraws, 0u) << state.failure;
        EXPECT_TRUE(gpu.readPlaneRect(target, 0, 0, kSide, kSide, bytes, pitch));
    };
    const auto drawnTrees = [&] {
        redraw();
        return terrain.counts().frame.foliageColour;
    };
    EXPECT_EQ(drawnTrees(), 0u);
    expectSmallGround(pixel);
    D3D12TerrainProbe::forestCounts(terrain)[0] = 3;
    EXPECT_EQ(allRows, 11u);
    EXPECT_EQ(drawnTrees(), 6u);
    expectSmallForest(pixel);
    // The trees' depth pass cuts their leaves out and keeps their wood as their colour pass
    // does: the picture is the same without it, the colour pass then laying the depth.
    const std::vector<uint8_t> treesFirst = bytes;
    settings.treePrepass = false;
    redraw();
    settings.treePrepass = true;
    EXPECT_TRUE(bytes == treesFirst) << "the trees' depth pass cuts them out otherwise than their colour";
    // With the depth laid in colour the patches and the trees draw no depth passes (the three
    // rows in their colour pass alone) and the picture is the pair's.
    settings.depthInColour = true;
    EXPECT_EQ(drawnTrees(), 3u);
    EXPECT_EQ(terrain.counts().frame.depthGroups, 0u) << "a patch depth pass drawn";
    settings.depthInColour = false;
    EXPECT_TRUE(bytes == treesFirst) << "the ground and trees laying their depth in colour drew another picture";
    D3D12TerrainProbe::forestCountsRead(terrain) = false;

    // The mask bit the near passes leave where the ground stands: stamped by the colour
    // patches over their own depth when the depth is laid first, drawn by the mask passes
    // when it is not; the same bits either way, and the same mask draws counted. The bits
    // are shown by drawing the ground once more where the mask is set, without depth.
    {
        D3D12TextureDesc maskedDesc = depthDesc;
        maskedDesc.format = DXGI_FORMAT_D32_FLOAT_S8X24_UINT;
        D3D12Texture masked;
        ASSERT_TRUE(gpu.createCommittedTexture(maskedDesc, masked, &error)) << error;
        const D3D12_DEPTH_STENCIL_DESC plainView = frame.view;
        state.depthTarget = &masked;
        state.targetsChanged = true;
        const auto maskShown = [&](const char* depthFirst, std::vector<uint8_t>& shown, bool treesFirst = true,
                                   bool inColour = false) {
            settings.depthFirst = depthFirst;
            settings.treePrepass = treesFirst;
            settings.depthInColour = inColour;
            frame.view = D3D12HubProbe::fixedStates(impl).maskDepth[maskDepthIndex(0, 1, false)];
            frame.mask = D3D12HubProbe::fixedStates(impl).maskDepth[maskDepthIndex(1, 1, false)];
            frame.viewStencil = 0;
            frame.maskCountersEqual = false;
            clearColourTarget(gpu, target, sky);
            clearDepthTarget(gpu, masked, true, true, 0.0f);
            EXPECT_TRUE(terrain.drawGround(gpu, state, frame));
            const uint64_t maskDraws = terrain.counts().frame.maskGroups;
            // The mask's test: pixels whose bit equals the reference 1.
            settings.depthInColour = false;
            settings.depthFirst = "off";
            settings.treePrepass = true;
            frame.view = D3D12HubProbe::fixedStates(impl).maskDepth[maskDepthIndex(0, 0, true)];
            frame.viewStencil = 1;
            frame.maskCountersEqual = true;
            clearColourTarget(gpu, target, sky);
            EXPECT_TRUE(terrain.drawGround(gpu, state, frame));
            EXPECT_EQ(terrain.counts().frame.failedDraws, 0u) << state.failure;
            EXPECT_TRUE(gpu.readPlaneRect(target, 0, 0, kSide, kSide, bytes, pitch));
            shown = bytes;
            return maskDraws;
        };
        std::vector<uint8_t> stamped, drawn;
        const uint64_t stampedGroups = maskShown("all", stamped);
        const uint64_t drawnGroups = maskShown("off", drawn);
        EXPECT_EQ(stampedGroups, drawnGroups);
        EXPECT_GT(stampedGroups, 0u);
        expectSmallGround(pixel); // the bytes are the drawn mask's
        EXPECT_TRUE(stamped == drawn) << "the stamped mask differs from the drawn one";
        // The patches' colour laying their depth stamps the same bits, and no mask pass draws.
        std::vector<uint8_t> inColour;
        EXPECT_EQ(maskShown("all", inColour, true, true), stampedGroups);
        EXPECT_TRUE(inColour == stamped) << "the mask stamped by the colour laying its depth differs";

        // The same three trees as the far bucket's cards, lit by the captured canopy: their
        // colour pass, laying their depth with the view's own test, stamps the mask bit as the
        // mask pass would draw it, so each far row is drawn once and the mask pass leaves it.
        const uint64_t farFirst = uint64_t(treeBucketBase(3)) * 64;
        ASSERT_TRUE(gpu.updateBuffer(forest.culled, farFirst, trees.data(), trees.size() * 4));
        std::array<uint32_t, 80> farArguments = arguments;
        for (size_t row = 0; row < 16; ++row)
            farArguments[row * 5 + 1] = forest.slots[row][0] == 3 ? 3u : 0u;
        ASSERT_TRUE(gpu.updateBuffer(forest.arguments, 0, farArguments.data(), sizeof farArguments));
        frame.canopyCapture = true;
        const auto farRowDraws = [&] {
            gpu.finish();
            uint64_t draws = 0;
            for (const auto& work : device.work().draws().take())
                draws += work.state.argumentBuffer == forest.arguments.resource.Get() &&
                                 (work.args.argumentOffset == 20 * 12 || work.args.argumentOffset == 20 * 13 ||
                                  work.args.argumentOffset == 20 * 16 || work.args.argumentOffset == 20 * 17)
                             ? 1
                             : 0;
            return draws;
        };
        std::vector<uint8_t> bare, farStamped, farDrawn;
        std::array<uint32_t, 80> none = farArguments;
        for (size_t row = 0; row < 16; ++row)
            none[row * 5 + 1] = 0;
        ASSERT_TRUE(gpu.updateBuffer(forest.arguments, 0, none.data(), sizeof none));
        maskShown("all", bare);
        ASSERT_TRUE(gpu.updateBuffer(forest.arguments, 0, farArguments.data(), sizeof farArguments));
        maskShown("all", farStamped);
        maskShown("all", farDrawn, false);
        EXPECT_TRUE(farStamped == farDrawn) << "the far cards' stamped mask differs from the drawn one";
        EXPECT_FALSE(farDrawn == bare) << "the far cards left no mask of their own";
        // The mask's frame alone: the far rows' depth and colour draws, none in the mask pass.
        settings.depthFirst = "all";
        frame.view = D3D12HubProbe::fixedStates(impl).maskDepth[maskDepthIndex(0, 1, false)];
        frame.viewStencil = 0;
        frame.maskCountersEqual = false;
        static_cast<void>(farRowDraws());
        clearDepthTarget(gpu, masked, true, true, 0.0f);
        EXPECT_TRUE(terrain.drawGround(gpu, state, frame));
        EXPECT_EQ(farRowDraws(), 1u) << "the far row with indices drawn once, its colour laying its depth";
        frame.canopyCapture = false;
        ASSERT_TRUE(gpu.updateBuffer(forest.arguments, 0, arguments.data(), sizeof arguments));
        settings.depthFirst = "all";
        frame.view = plainView;
        frame.viewStencil = 0;
        frame.maskCountersEqual = true;
        state.depthTarget = &depth;
        state.targetsChanged = true;
    }

    // The made ground: every cell marked with track brick 1, all inside its lane (the second
    // brick is the blank one a single brick is given), so the dry ground shows the lane's
    // grey under the overhead sun; then with plan brick 1, deep inside its concrete. Without
    // the marks it shows its own colour again.
    const auto made = [&](GroundSlot slot, uint32_t width, uint32_t slices, DXGI_FORMAT format, uint32_t bytes,
                          const void* first, const void* second) {
        D3D12TextureDesc desc;
        desc.width = desc.height = width;
        desc.slices = slices;
        desc.format = format;
        desc.shaderView = true;
        D3D12Texture& texture = terrain.slots()[size_t(slot)];
        if (!texture.resource) {
            EXPECT_TRUE(gpu.createCommittedTexture(desc, texture, &error)) << error;
        }
        gpu.uploadTexels(texture, first, int32_t(width * bytes), 0, 0, width, width, bytes, 0);
        if (second)
            gpu.uploadTexels(texture, second, int32_t(width * bytes), 0, 0, width, width, bytes, 1);
    };
    // The pixel at (10, 62) drawn again.
    const auto drawnPixel = [&] {
        redraw();
        return pixel(10, 62);
    };
    std::vector<uint8_t> lane(258 * 258 * 2, 255);
    std::vector<uint8_t> blank(258 * 258 * 2, 0);
    for (size_t i = 0; i < lane.size(); i += 2) {
        lane[i] = 0;    // no distance: inside the lane
        blank[i] = 255; // out of reach, no fade
    }
    const std::vector<uint32_t> trackWords(16, 1u);
    made(GroundSlot::TrackCells, 4, 1, DXGI_FORMAT_R32_UINT, 4, trackWords.data(), nullptr);
    made(GroundSlot::TrackDistances, 258, 2, DXGI_FORMAT_R8G8_UNORM, 2, lane.data(), blank.data());
    const uint32_t track = drawnPixel();
    EXPECT_TRUE(nearWord(track, 0xFF4F4D4Du)) << std::hex << track << ": the lane's grey";
    const std::vector<uint32_t> planWords(16, 1u << 15);
    const std::vector<uint32_t> concrete(258 * 258, 0x000000FFu); // 8 m inside, the others 8 m out
    made(GroundSlot::TrackCells, 4, 1, DXGI_FORMAT_R32_UINT, 4, planWords.data(), nullptr);
    made(GroundSlot::PlanDistances, 258, 2, DXGI_FORMAT_R8G8B8A8_UNORM, 4, concrete.data(), concrete.data());
    const uint32_t plan = drawnPixel();
    EXPECT_TRUE(nearWord(plan, 0xFF949C9Eu)) << std::hex << plan << ": the plan's concrete";
    for (GroundSlot slot : {GroundSlot::TrackCells, GroundSlot::TrackDistances, GroundSlot::PlanDistances})
        terrain.slots()[size_t(slot)].reset();

    // The air, 400 metres a unit, read from the haze grid the frame's start fills by a
    // colour variant drawn in psPatch's place (the far ground of plain colour, as psPatch
    // draws this ground away from the water): clear without the stage's atmosphere, and
    // with it the host model's air over the pixel's ray laid over the clear colour.
    AtmoModel model;
    model.buildTransmittance();
    ASSERT_TRUE(impl.createAtmoTables()) << D3D12HubProbe::atmosphere(impl).reason;
    AtmosphereTables& tables = D3D12HubProbe::atmosphere(impl);
    const std::vector<float> sunThrough = transmittanceTexels(model);
    gpu.uploadTexels(tables.transmittance, sunThrough.data(), 256 * 16, 0, 0, 256, 128, 16, 0);
    constexpr float kUnit = 400.0f;
    const float eyeHeight = 5.0f * kUnit + 100.0f; // the eye 5 units over the ground
    const AtmoConstants air = atmoBlockOf(model, eyeHeight, kUnit);
    stage.constants.tCam[3] = kUnit;
    WorldPrograms readers = *terrain.programs();
    readers.terrain[2] = readers.farNoHoles[15]; // psPatchFarNoCityNoMadeNoBareNoWaterNoHoles
    ASSERT_TRUE(readers.terrain[2]);
    const WorldPrograms* own = terrain.programs();
    terrain.usePrograms(&readers, terrain.patchLayout());
    const auto drawnThroughAir = [&](uint64_t serial, bool live) {
        stage.constants.tAtmo = {live ? 1.0f : 0.0f, 2.2f, 1.0f, 0.0f};
        state.constants[3] = gpu.uploadConstants(&air, uint32_t(sizeof air), 1024);
        for (const auto& [slot, table] :
             {std::pair{4u, &tables.transmittance}, std::pair{5u, &tables.sky}, std::pair{6u, &tables.sky},
              std::pair{50u, &tables.multiple}, std::pair{51u, &tables.airLight},
              std::pair{52u, &tables.airTransmittance}, std::pair{53u, &tables.skySurface}})
            state.textures[slot] = table;
        state.samplers[2] = D3D12HubProbe::fixedStates(impl).linearClampSampler;
        state.samplersChanged = true;
        frame.frameSerial = serial;
        frame.camera = gpu.uploadConstants(&stage.constants, sizeof stage.constants, sizeof stage.constants);
        frame.secondCamera = frame.camera;
        state.targets[0] = &target;
        state.depthTarget = &depth;
        state.targetsChanged = true;
        return drawnPixel();
    };
    const uint32_t clear = drawnThroughAir(2, false);
    EXPECT_TRUE(terrain.haze().filled) << terrain.haze().reason;
    EXPECT_TRUE(nearWord(clear, kSmallGroundColour)) << std::hex << clear;
    const uint32_t hazed = drawnThroughAir(3, true);
    terrain.usePrograms(own, terrain.patchLayout());
    EXPECT_FALSE(nearWord(hazed, clear)) << std::hex << hazed << ": more than eight kilometres of air";
    // Pixel (10, 62)'s ray meets the ground at (-12.93, 0, 4.55), 21.59 units from the eye.
    const float ray[3] = {-12.931f, -5.0f, 16.552f};
    const float units = std::sqrt(ray[0] * ray[0] + ray[1] * ray[1] + ray[2] * ray[2]);
    Rgb light;
    Rgb through;
    model.skyRadiance(eyeHeight, std::asin(ray[1] / units) * 180.0f / 3.14159265f,
                      std::atan2(ray[0], ray[2]) * 180.0f / 3.14159265f, units * kUnit, 256, 12, light, through);
    uint32_t expected = 0xFF000000u;
    for (int c = 0; c < 3; ++c) {
        const float lit = std::pow(float(clear >> (8 * c) & 0xFF) / 255.0f, 2.2f);
        const float seen = lit * through[size_t(c)] + light[size_t(c)] * model.params.radianceExposure;
        expected |= uint32_t(std::lround(std::min(std::pow(seen, 1.0f / 2.2f), 1.0f) * 255.0f)) << (8 * c);
    }
    EXPECT_TRUE(nearWord(hazed, expected))
        << std::hex << hazed << " read from the grid, " << expected << " from the host's model";
    // The full program marches the same air itself, as it does where no grid is made.
    const uint32_t marched = drawnThroughAir(4, true);
    EXPECT_TRUE(nearWord(marched, expected))
        << std::hex << marched << " marched by psPatch, " << expected << " from the host's model";

    // Once the grid is made each group takes the variant of its needs. The row of patches
    // at z 32 made far and beyond the shading distance, the one over the deep water wet:
    // with the near ring's dry variant and the far ring's dry holeless one drawing zeros,
    // the dry ground is black in both rings and the wet patch keeps the water's colour.
    for (size_t i = 1; i < stage.patches.size(); i += 2) {
        stage.patches[i].far = true;
        stage.patches[i].nearDepth = 1e5f;
    }
    stage.patches[7].water = true;
    frame.frameRows = D3D12HubProbe::frameBlock(impl).data(); // the view block the shading distance reads
    settings.patchPrograms = true;
    WorldPrograms marked = *own;
    const D3D12Program* zeros = marked.terrain[5]; // psPatchStencil
    marked.far[30] = zeros;                        // psPatchNoCityNoMadeNoBareNoWater
    marked.farNoHoles[15] = zeros;                 // psPatchFarNoCityNoMadeNoBareNoWaterNoHoles
    terrain.usePrograms(&marked, terrain.patchLayout());
    const uint32_t nearDry = drawnThroughAir(5, false);
    terrain.usePrograms(own, terrain.patchLayout());
    EXPECT_EQ(nearDry, 0u) << std::hex << nearDry << ": the near ring's dry variant";
    EXPECT_EQ(pixel(10, 52), 0u) << std::hex << pixel(10, 52) << ": the far ring's dry holeless variant";
    EXPECT_TRUE(nearWord(pixel(88, 52), 0xFF4D380Du)) << std::hex << pixel(88, 52) << ": the wet far patch";
    EXPECT_EQ(terrain.counts().frame.holelessGroups, 4u) << "the far ring's four patches, each a group";
    EXPECT_EQ(terrain.counts().frame.beyondGroups, 4u);
    EXPECT_EQ(terrain.counts().frame.noWaterGroups, 7u) << "every colour group but the wet one";

    // The sun's cascades: cascade 0 looks straight down, its rows putting x -64..64 over the
    // slice's left half and z 0..64 over all its rows, the flat ground at depth 0.5; the right
    // half keeps its clear. The picture's camera would put the ground elsewhere.
    stage.constants.tCasc[0] = {1.0f / 128, 0, 0, -0.5f};
    stage.constants.tCasc[1] = {0, 0, 1.0f / 32, -1};
    stage.constants.tCasc[2] = {0, 0.001f, 0, 0.5f};
    stage.constants.tCasc[3] = {0, 0, 0, 1};
    stage.cascades = {};
    stage.cascades[0].enabled = 1;
    stage.casterBits.assign(stage.patches.size(), 1); // every patch casts into cascade 0
    stage.cascadeGenerations = {11, 0, 0};
    frame.camera = gpu.uploadConstants(&stage.constants, sizeof stage.constants, sizeof stage.constants);
    const uint64_t cascadesBefore = terrain.counts().cascadesDrawn;
    terrain.drawShadowCascades(gpu, state, frame);
    EXPECT_EQ(terrain.counts().cascadesDrawn, cascadesBefore + 1);
    EXPECT_EQ(terrain.counts().frame.failedDraws, 0u) << state.failure;
    EXPECT_EQ(terrain.counts().frame.holelessGroups, 4u) << "the cascade's draws leave the picture's counts";
    EXPECT_EQ(terrain.counts().frame.noWaterGroups, 7u);
    constexpr uint32_t kCascade = 2048;
    std::vector<uint8_t> slice;
    ASSERT_EQ(readRect(gpu, terrain.cascades(), 0, 0, kCascade, kCascade, 4, slice), "");
    const auto depthAt = [&](uint32_t x, uint32_t y) {
        float d;
        std::memcpy(&d, &slice[(size_t(y) * kCascade + x) * 4], 4);
        return d;
    };
    for (const auto& [x, y] : {std::pair{256u, 1024u}, {768u, 100u}, {1000u, 2000u}})
        EXPECT_NEAR(depthAt(x, y), 0.5f, 1e-4f) << x << ", " << y << ": the ground";
    for (const auto& [x, y] : {std::pair{1100u, 1024u}, {2040u, 10u}})
        EXPECT_EQ(depthAt(x, y), 1.0f) << x << ", " << y << ": beyond the ground";
    uint32_t rightDrawn = 0;
    for (uint32_t y = 0; y < kCascade; ++y)
        for (uint32_t x = 1030; x < kCascade; ++x)
            rightDrawn += depthAt(x, y) < 1.0f ? 1 : 0;
    EXPECT_EQ(rightDrawn, 0u);
}

} // namespace
} // namespace qv::test
