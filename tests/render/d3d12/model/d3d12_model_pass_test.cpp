#include "render/d3d12/model/d3d12_model_frame_fill.h"
#include "render/d3d12/model/d3d12_model_pass.h"
#include "world/render_settings/renderer_options.h"

#include "d3d12_model_asset_fixture.h"
#include "render/d3d12/device/d3d12_gpu_rig.h"
#include "render/d3d12/lights/d3d12_model_lamp_grid.h"
#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/d3d12/pipelines/d3d12_draw_state.h"
#include "render/d3d12/pipelines/d3d12_pipeline_rig.h"
#include "render/d3d12/pipelines/d3d12_pipelines.h"
#include "render/d3d12/pipelines/d3d12_programs.h"
#include "render/model_pass/model_material.h"
#include "render/model_pass/model_pass_lighting.h"
#include "render/present/gpu_timing.h"
#include "render/present/stamping_gpu_clock.h"
#include "temp_folder.h"
#include "world/atmosphere/atmo_stage_fixture.h"

#include "render/d3d12/rays/soft_ray_models.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <set>

namespace qv::test {
namespace {

// An 8 × 8 depth target without a shader view.
D3D12Texture depthTarget(D3D12Gpu& gpu)
{
    D3D12TextureDesc desc;
    desc.width = 8;
    desc.height = 8;
    desc.format = DXGI_FORMAT_D32_FLOAT;
    desc.depth = true;
    D3D12Texture depth;
    std::string error;
    EXPECT_TRUE(gpu.createCommittedTexture(desc, depth, &error)) << error;
    return depth;
}

// An 8 × 8 frame over the picture and depth given.
D3D12ModelFrame frameOver(D3D12Texture& picture, D3D12Texture* depth, const std::vector<PlacedModelView>* placed)
{
    D3D12ModelFrame frame;
    frame.placedModels = placed;
    frame.picture = &picture;
    frame.depth = depth;
    frame.viewport = {0, 0, 8, 8};
    frame.scissor = {0, 0, 8, 8};
    return frame;
}

// Every model program made as an empty record, or none past the entry to refuse.
D3D12ModelPrograms::Maker recordMaker(std::deque<D3D12Program>& made, std::string refuse = {})
{
    return [&made, refuse](const ModelProgramRow& row, const char*, bool, const D3D12Program*& out,
                           bool& refusedByList) -> std::string {
        refusedByList = false;
        out = nullptr;
        if (refuse == row.entry)
            return "shader " + refuse + ": no such entry";
        made.emplace_back();
        out = &made.back();
        return {};
    };
}

// A device layer with a draw state over its pipelines.
struct DeviceRig {
    explicit DeviceRig(bool allFeatures) : rig(allFeatures) {}
    D3D12GpuRig rig;
    D3D12Gpu& gpu = rig.gpu;
    D3D12Programs programs;
    D3D12Pipelines pipelines{rig.gpu, programs};
    D3D12DrawState state{rig.gpu, pipelines};
};

struct PassRig {
    DeviceRig device{true};
    D3D12Programs programList;
    std::deque<D3D12Program> made;
    D3D12ModelPass pass;
    std::deque<OwnedModelAsset> assets;
    std::vector<PlacedModelView> placed;
    D3D12ModelFrame frame;

    void startPrograms(const std::string& refuse = {}, bool mipChain = true)
    {
        testing::internal::CaptureStdout();
        pass.createModelPrograms(recordMaker(made, refuse), false, MicromapAsk{}, programList, mipChain);
        testing::internal::GetCapturedStdout();
    }
    void place(size_t count)
    {
        for (size_t i = 0; i < count; ++i) {
            assets.emplace_back(i + 1, 3);
            placed.push_back({&assets.back().view});
        }
        frame.placedModels = &placed;
    }
};

TEST(D3D12ModelPassTest, BeforeTheFirstFrameTheReportsReadTheirStartingTexts)
{
    D3D12ModelPass pass;
    const D3D12ModelPassState& s = pass.state();
    EXPECT_EQ(s.cache.lastEmptying, "never");
    EXPECT_EQ(s.cache.failure, "not asked");
    EXPECT_FLOAT_EQ(s.cache.leastRay, 1.7320508f);
    EXPECT_FLOAT_EQ(s.cache.cellDivisor, 25.0f);
    EXPECT_FLOAT_EQ(s.cache.moverRay, 8.0f);
    EXPECT_EQ(s.lamps, "not asked");
    EXPECT_EQ(s.pathTracer, "off (renderer.path_tracing)");
    EXPECT_EQ(s.pathSampling, "not drawn");
    EXPECT_EQ(s.motion, "not drawn");
    EXPECT_EQ(s.smoke, "nothing to draw");
    EXPECT_EQ(s.topLevelList, -1);
    EXPECT_EQ(s.secondList, -1);
    EXPECT_EQ(s.lastDrawnList, -1);
    EXPECT_EQ(s.historyFrames, 32u);
    EXPECT_EQ(s.slots.nodesReady.size(), 127u);
    EXPECT_EQ(s.drawn.size(), 127u);
    for (const ModelPassOutcome* o : {&s.world, &s.inset}) {
        EXPECT_FALSE(o->drew);
        EXPECT_EQ(o->screen, "off");
        EXPECT_EQ(o->floor, "off");
        EXPECT_EQ(o->lens, "off");
        EXPECT_EQ(o->photograph, "none");
    }
}

TEST(D3D12ModelPassTest, StartingOverPutsTheWorldsOutcomeBackToItsDefaults)
{
    D3D12ModelPass pass;
    ModelPassOutcome& world = pass.state().world;
    world.drew = world.pathShaded = world.directOnly = true;
    world.instances = world.calls = world.depthWrites = world.streaks = 7;
    world.triangles = 99;
    world.reason = world.light = world.shadowNote = "drawn";
    world.screen = world.floor = world.lens = "on";
    world.photograph = "a photograph";
    pass.state().inset.drew = true;
    pass.resetStartOver();
    EXPECT_FALSE(world.drew);
    EXPECT_FALSE(world.pathShaded);
    EXPECT_FALSE(world.directOnly);
    EXPECT_EQ(world.instances + world.calls + world.depthWrites + world.streaks, 0u);
    EXPECT_EQ(world.triangles, 0u);
    EXPECT_EQ(world.reason + world.light + world.shadowNote, "");
    EXPECT_EQ(world.screen, "off");
    EXPECT_EQ(world.floor, "off");
    EXPECT_EQ(world.lens, "off");
    EXPECT_EQ(world.photograph, "none");
    EXPECT_TRUE(pass.state().inset.drew) << "the last inset's record stays";
}

TEST(D3D12ModelPassTest, AFailedProgramKeepsThePassOff)
{
    PassRig rig;
    rig.startPrograms("psPhotoOver");
    rig.place(2);
    for (int run = 0; run < 2; ++run) {
        rig.pass.drawModels(rig.device.gpu, rig.device.state, rig.frame);
        EXPECT_FALSE(rig.pass.state().world.drew);
        EXPECT_EQ(rig.pass.state().world.reason, "shader psPhotoOver: no such entry");
    }
    EXPECT_EQ(rig.pass.resourceFailure(), "shader psPhotoOver: no such entry");
    EXPECT_EQ(rig.pass.modelLayout(), 0u);
    EXPECT_EQ(rig.pass.copies().size(), 0u); // nothing uploaded while off
}

TEST(D3D12ModelPassTest, TheLayoutWantsTheProgramsAndTheMipChain)
{
    D3D12ModelPass before;
    EXPECT_FALSE(before.createModelLayout());
    EXPECT_EQ(before.resourceFailure(), "the model programs were not made");

    PassRig noMips;
    noMips.startPrograms({}, false);
    EXPECT_FALSE(noMips.pass.createModelLayout());
    EXPECT_EQ(noMips.pass.resourceFailure(), "no mip chain for the captured sky");

    // The motion and streak programs may be missing.
    PassRig noMotion;
    noMotion.startPrograms("vsModelMotion");
    EXPECT_FALSE(noMotion.pass.createModelLayout()); // a failed set is the reason still
    EXPECT_EQ(noMotion.pass.resourceFailure(), "shader vsModelMotion: no such entry");

    PassRig rig;
    rig.startPrograms();
    ASSERT_TRUE(rig.pass.createModelLayout()) << rig.pass.resourceFailure();
    const D3D12InputLayout* layout = rig.programList.inputLayout(rig.pass.modelLayout());
    ASSERT_NE(layout, nullptr);
    ASSERT_EQ(layout->size(), 8u);
    EXPECT_EQ((*layout)[7].semantic, "TEXCOORD");
    EXPECT_EQ((*layout)[7].semanticIndex, 4u);
    EXPECT_EQ((*layout)[7].offset, 44u);
    EXPECT_EQ((*layout)[1].format, uint32_t(DXGI_FORMAT_R16G16_SNORM));
}

TEST(D3D12ModelPassTest, ResourcesAreMadeOnceWithTheirSkyViews)
{
    PassRig rig;
    rig.startPrograms();
    ASSERT_TRUE(rig.pass.ensureResources(rig.device.gpu, rig.device.state)) << rig.pass.resourceFailure();
    const ModelSkyTargets& sky = rig.pass.sky();
    EXPECT_EQ(sky.captured.mipLevels, 8u);
    EXPECT_EQ(sky.captured.slices, 6u);
    EXPECT_EQ(sky.prefiltered.mipLevels, 6u);
    EXPECT_EQ(sky.coefficients.width, 9u);
    EXPECT_EQ(sky.dfg.width, 128u);
    std::set<uint32_t> slots;
    for (uint32_t s : sky.capturedFaces)
        slots.insert(s);
    for (uint32_t s : sky.prefilteredFaces)
        slots.insert(s);
    EXPECT_EQ(slots.size(), 42u);
    EXPECT_EQ(slots.count(0), 0u);
    EXPECT_EQ(rig.pass.state().environment.mbRange[1], 3500.0f);
    const uint32_t layout = rig.pass.modelLayout();
    EXPECT_TRUE(rig.pass.ensureResources(rig.device.gpu, rig.device.state));
    EXPECT_EQ(rig.pass.modelLayout(), layout);
}

TEST(D3D12ModelPassTest, AFullSamplerHeapLeavesThePassWithoutResourcesForGood)
{
    PassRig rig;
    rig.startPrograms();
    D3D12_SAMPLER_DESC desc{};
    desc.Filter = D3D12_FILTER_MIN_MAG_MIP_POINT;
    desc.MaxAnisotropy = 1;
    while (rig.device.gpu.createSampler(desc) < 250) {
    }
    for (int run = 0; run < 2; ++run) {
        EXPECT_FALSE(rig.pass.ensureResources(rig.device.gpu, rig.device.state));
        EXPECT_EQ(rig.pass.resourceFailure(), "the device would not give the pass its resources");
    }
}

TEST(D3D12ModelPassTest, ManyModelsAreAllUploadedAndTheFirst127Drawn)
{
    PassRig rig;
    rig.startPrograms();
    rig.place(130);
    for (PlacedModelView& placed : rig.placed)
        placed.nodeRows = oneNodeRows();
    rig.placed[5].asset = nullptr; // no asset: its slot stays empty, the others keep theirs
    for (int run = 0; run < 2; ++run)
        rig.pass.drawModels(rig.device.gpu, rig.device.state, rig.frame);
    EXPECT_TRUE(rig.pass.state().world.drew);
    EXPECT_EQ(rig.pass.copies().size(), 129u);
    ASSERT_EQ(rig.pass.runCopies().size(), 130u);
    EXPECT_EQ(rig.pass.runCopies()[5], nullptr);
    EXPECT_NE(rig.pass.runCopies()[129], nullptr);
    size_t drawn = 0;
    for (bool d : rig.pass.state().drawn)
        drawn += d;
    EXPECT_EQ(drawn, 126u);
    EXPECT_FALSE(rig.pass.state().drawn[5]);
    EXPECT_TRUE(rig.pass.state().drawn[126]);
    const std::vector<std::string> notes = {"130 models handed to the pass, which draws the first 127"};
    EXPECT_EQ(rig.pass.notes().texts(), notes);
    EXPECT_EQ(rig.pass.state().uploads.uploads, 129u); // the second run found every copy
    EXPECT_NE(rig.pass.state().studioKey, 0u);         // the neutral studio's block

    // With every model holding its asset the whole of the first 127 is drawn, the note
    // standing once.
    rig.placed[5].asset = &rig.assets[5].view;
    rig.pass.drawModels(rig.device.gpu, rig.device.state, rig.frame);
    drawn = 0;
    for (bool d : rig.pass.state().drawn)
        drawn += d;
    EXPECT_EQ(drawn, 127u);
    EXPECT_EQ(rig.pass.state().world.instances, 127u);
    EXPECT_EQ(rig.pass.notes().texts(), notes);
}

TEST(D3D12ModelPassTest, DrawnSlotsWantACopyAndReadyNodes)
{
    const OwnedModelAsset asset(1, 3);
    const std::vector<PlacedModelView> placed(3, PlacedModelView{&asset.view});
    D3D12ModelGpu copy;
    const std::vector<const D3D12ModelGpu*> copies = {&copy, nullptr, &copy};
    std::array<bool, kModelSlots> ready{};
    ready[0] = true;
    ready[1] = true;
    const std::array<bool, kModelSlots> drawn = drawnModels(placed, copies, ready);
    EXPECT_TRUE(drawn[0]);
    EXPECT_FALSE(drawn[1]); // no copy
    EXPECT_FALSE(drawn[2]); // nodes not ready
    EXPECT_FALSE(drawn[3]); // no model
    EXPECT_EQ(tooManyModelsNote(127), "");
    EXPECT_EQ(tooManyModelsNote(128), "128 models handed to the pass, which draws the first 127");
}

TEST(D3D12ModelPassTest, AnInsetFollowsTheWorldsRunAndLeavesItsRecord)
{
    PassRig rig;
    rig.startPrograms();
    rig.place(1);
    D3D12Texture depth = depthTarget(rig.device.gpu);
    rig.frame.frameNumber = 7;

    rig.pass.drawInset(rig.device.gpu, rig.device.state, rig.frame);
    EXPECT_EQ(rig.pass.state().inset.reason, "the world's models did not draw this frame");

    rig.pass.drawModels(rig.device.gpu, rig.device.state, rig.frame);
    rig.pass.state().world.calls = 5;
    rig.pass.drawInset(rig.device.gpu, rig.device.state, rig.frame);
    EXPECT_EQ(rig.pass.state().inset.reason, "no depth to start over");

    rig.frame.depth = &depth;
    rig.frame.viewport = {2, 2, 4, 4};
    rig.pass.drawInset(rig.device.gpu, rig.device.state, rig.frame);
    EXPECT_TRUE(rig.pass.state().inset.drew);
    EXPECT_EQ(depth.layout, D3D12_BARRIER_LAYOUT_DEPTH_STENCIL_WRITE); // cleared for the inset
    EXPECT_EQ(rig.pass.state().inset.calls, 0u);
    EXPECT_EQ(rig.pass.state().world.calls, 5u);

    rig.frame.frameNumber = 8; // the world did not run this frame
    rig.pass.drawInset(rig.device.gpu, rig.device.state, rig.frame);
    EXPECT_EQ(rig.pass.state().inset.reason, "the world's models did not draw this frame");
}

TEST(D3D12ModelPassTest, AnInsetStagesItsOwnNodeMatricesAndTheWorldsStayForThePassesAfterIt)
{
    PassRig rig;
    rig.startPrograms();
    rig.place(1);
    D3D12Texture depth = depthTarget(rig.device.gpu);
    rig.frame.frameNumber = 3;
    rig.frame.depth = &depth;
    rig.placed[0].nodeRows = oneNodeRows();
    rig.pass.drawModels(rig.device.gpu, rig.device.state, rig.frame);
    const ModelSlotRecords& slots = rig.pass.state().slots;
    ASSERT_TRUE(slots.nodesReady[0]);
    const uint32_t worldView = slots.stagedNodes[0].shaderViewSlot;

    // The inset shows the same model in another pose of two nodes.
    const std::vector<float> twoNodes(56, 0.5f);
    rig.placed[0].nodeRows = twoNodes;
    rig.frame.viewport = {2, 2, 4, 4};
    rig.pass.drawInset(rig.device.gpu, rig.device.state, rig.frame);
    ASSERT_TRUE(rig.pass.state().inset.drew) << rig.pass.state().inset.reason;
    EXPECT_TRUE(rig.pass.insetNodes().ready[0]);
    EXPECT_EQ(rig.pass.insetNodes().staged[0].width, 14u) << "the inset's own two nodes";
    EXPECT_TRUE(slots.nodesReady[0]) << "the world's are back";
    EXPECT_EQ(slots.stagedNodes[0].width, 7u);
    EXPECT_EQ(slots.stagedNodes[0].shaderViewSlot, worldView);
}

TEST(D3D12ModelPassTest, ReleasingSlotsEmptiesTheUpperTexturesAndOverrides)
{
    DeviceRig device(true);
    D3D12Texture texture;
    device.state.textures[89] = &texture;
    device.state.textures[90] = &texture;
    device.state.textures[126] = &texture;
    device.state.textures[127] = &texture;
    device.state.depthView = 3;
    device.state.targetsChanged = false;
    D3D12ModelPass::releaseSlots(device.state);
    EXPECT_EQ(device.state.textures[89], &texture);
    EXPECT_EQ(device.state.textures[90], nullptr);
    EXPECT_EQ(device.state.textures[126], nullptr);
    EXPECT_EQ(device.state.textures[127], &texture);
    EXPECT_EQ(device.state.depthView, 0u);
    EXPECT_TRUE(device.state.targetsChanged);
    for (D3D12Texture*& slot : device.state.textures)
        slot = nullptr;
}

using RecordedDraws = std::vector<plat::gfx::WorkRecord<plat::gfx::D3d12Snapshot>>;

// The self-shadow map refused, for the tests of the other steps.
bool noShadowMap(uint32_t, uint32_t, D3D12Texture&, std::string& reason)
{
    reason = "not in this test";
    return false;
}

// The draws made into the pass's environment textures, which a run makes again only when
// their key changes.
bool drawsEnvironment(const D3D12ModelPass& pass, D3D12Gpu& gpu, const plat::gfx::D3d12Snapshot& state)
{
    if (state.renderTargets.empty())
        return false;
    const ModelSkyTargets& sky = pass.sky();
    std::set<uint64_t> handles = {gpu.targetHandle(sky.coefficients.targetViewSlot).ptr};
    for (uint32_t slot : sky.capturedFaces)
        handles.insert(gpu.targetHandle(slot).ptr);
    for (uint32_t slot : sky.prefilteredFaces)
        handles.insert(gpu.targetHandle(slot).ptr);
    return handles.count(state.renderTargets[0]) != 0;
}

RecordedDraws withoutEnvironment(const D3D12ModelPass& pass, D3D12Gpu& gpu, RecordedDraws draws)
{
    std::erase_if(draws, [&](const auto& draw) { return drawsEnvironment(pass, gpu, draw.state); });
    return draws;
}

// A pass whose vertex programs are the test's full-screen triangle and whose pixel
// programs are its tinted sampler, over a device with pipelines.
struct DrawingRig {
    DrawingRig()
    {
        pass.createModelPrograms(
            [this](const ModelProgramRow& row, const char*, bool, const D3D12Program*& out, bool& refusedByList) {
                refusedByList = false;
                out = row.entry[0] == 'v' ? r.vertex : r.pixel;
                return std::string();
            },
            false, MicromapAsk{}, r.programs, true);
        EXPECT_TRUE(pass.ensureResources(r.rig.gpu, state)) << pass.resourceFailure();
        pass.setShadowMapMaker(noShadowMap);
        run(); // the split-sum table's draw
    }
    // The draws since the last run, but the environment's.
    RecordedDraws run()
    {
        r.rig.gpu.submit(false);
        r.rig.gpu.finish();
        return withoutEnvironment(pass, r.rig.gpu, r.rig.softDevice().work().draws().take());
    }
    PipelineRig r;
    D3D12DrawState state{r.rig.gpu, r.pipelines};
    D3D12ModelPass pass;
};

TEST(D3D12ModelPassTest, TheScreensDepthIsResolvedInsideTheViewport)
{
    struct Case {
        std::array<int32_t, 4> scissor;
        D3D12_RECT rect;
    };
    // The viewport is at (10, 20), 64 × 32.
    const Case cases[] = {
        {{10, 20, 74, 52}, {0, 0, 64, 32}},
        {{0, 0, 40, 30}, {0, 0, 30, 10}},       // partly outside: clamped
        {{100, 60, 120, 90}, {64, 32, 64, 32}}, // wholly outside: empty
    };
    const auto same = [](const D3D12_RECT& a, const D3D12_RECT& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    for (const Case& c : cases)
        EXPECT_TRUE(same(screenDepthScissor(c.scissor, {10, 20, 64, 32}), c.rect)) << c.scissor[0];

    DrawingRig d;
    D3D12ModelFrame frame;
    frame.viewport = {10, 20, 64, 32};
    frame.scissor = {0, 0, 40, 30};
    D3D12Texture depth = sampledDepth(d.r.rig.gpu, 96, 64);
    frame.depth = &depth;
    d.pass.drawModels(d.r.rig.gpu, d.state, frame);                   // points the pass at the device
    EXPECT_FALSE(d.pass.bindScreenDepth(frame, d.pass.worldDepth())); // no shader view said
    frame.hasDepth = true;
    ASSERT_TRUE(d.pass.bindScreenDepth(frame, d.pass.worldDepth()));
    EXPECT_EQ(d.pass.worldDepth().width, 64u);
    EXPECT_EQ(d.pass.worldDepth().texture.format, DXGI_FORMAT_R32_FLOAT);
    EXPECT_EQ(d.state.textures[121], nullptr); // emptied after the resolve
    EXPECT_EQ(d.pass.state().refusedDraws, 0u) << d.pass.state().lastRefusal;
    const auto draws = d.run();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].state.viewport[2], 64.0f);
    EXPECT_EQ(draws[0].state.renderTargets.size(), 1u);
    EXPECT_EQ(draws[0].state.depthStencil, 0u);
    EXPECT_TRUE(same(d.pass.screenScissor(), D3D12_RECT{0, 0, 30, 10}));

    // The same size again keeps the target, whatever the format.
    ID3D12Resource* kept = d.pass.worldDepth().texture.resource.Get();
    EXPECT_TRUE(ensureTarget(d.r.rig.gpu, 64, 32, DXGI_FORMAT_R8G8B8A8_UNORM, d.pass.worldDepth(), false, nullptr));
    EXPECT_EQ(d.pass.worldDepth().texture.resource.Get(), kept);
    EXPECT_TRUE(ensureTarget(d.r.rig.gpu, 64, 33, DXGI_FORMAT_R32_FLOAT, d.pass.worldDepth(), false, nullptr));
    EXPECT_NE(d.pass.worldDepth().texture.resource.Get(), kept);
}

TEST(D3D12ModelPassTest, TheFirstRunDrawsTheSplitSumTableOnce)
{
    PipelineRig r;
    D3D12DrawState state{r.rig.gpu, r.pipelines};
    D3D12ModelPass pass;
    pass.createModelPrograms(
        [&r](const ModelProgramRow& row, const char*, bool, const D3D12Program*& out, bool& refusedByList) {
            refusedByList = false;
            out = row.entry[0] == 'v' ? r.vertex : r.pixel;
            return std::string();
        },
        false, MicromapAsk{}, r.programs, true);
    D3D12ModelFrame frame;
    for (int run = 0; run < 2; ++run)
        pass.drawModels(r.rig.gpu, state, frame);
    r.rig.gpu.submit(false);
    r.rig.gpu.finish();
    const auto draws = withoutEnvironment(pass, r.rig.gpu, r.rig.softDevice().work().draws().take());
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].state.viewport[2], 128.0f);
    EXPECT_EQ(draws[0].args.vertexCount, 3u);
}

TEST(D3D12ModelPassTest, ARefusedFullScreenDrawIsCountedWithItsReason)
{
    DrawingRig d;
    D3D12ModelFrame frame;
    d.pass.drawModels(d.r.rig.gpu, d.state, frame);
    D3D12Texture target = d.r.rig.committed(8, 8, 1, true);
    d.state.targets[0] = &target;
    // No vertex program: no pipeline can be made.
    d.pass.drawFullScreenBlock(d.r.pixel, d.pass.presets().off, nullptr);
    EXPECT_EQ(d.pass.state().refusedDraws, 1u);
    EXPECT_EQ(d.pass.state().lastRefusal.rfind("CreateGraphicsPipelineState", 0), 0u) << d.pass.state().lastRefusal;
    d.pass.drawFullScreen(target, 0, 8, 8, d.r.pixel, nullptr, nullptr, nullptr);
    EXPECT_EQ(d.pass.state().refusedDraws, 1u) << d.pass.state().lastRefusal;
    d.state.targets[0] = nullptr;
}

TEST(D3D12ModelPassTest, AfterOutsideCodeTheHeapsAreBoundAgainAndEveryBindingWithThem)
{
    DrawingRig d;
    D3D12ModelFrame frame;
    d.pass.drawModels(d.r.rig.gpu, d.state, frame);
    d.run();
    D3D12Texture target = d.r.rig.committed(8, 8, 1, true);
    d.pass.drawFullScreen(target, 0, 8, 8, d.r.pixel, nullptr, nullptr, nullptr);
    // Outside code takes the list's root signature; the device puts its own back.
    d.r.rig.gpu.list()->SetGraphicsRootSignature(nullptr);
    d.r.rig.gpu.rebindHeaps();
    EXPECT_EQ(d.r.rig.gpu.rebinds(), 1u);
    d.pass.drawFullScreen(target, 0, 8, 8, d.r.pixel, nullptr, nullptr, nullptr);
    EXPECT_EQ(d.pass.state().refusedDraws, 0u) << d.pass.state().lastRefusal;
    const auto draws = d.run();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[1].state.rootSignature, draws[0].state.rootSignature);
    // Every root argument the first draw had is set again (the tables' places differ).
    const auto kinds = [](const plat::gfx::D3d12Snapshot& state) {
        std::vector<plat::gfx::D3d12RootArgument::Kind> out;
        for (const plat::gfx::D3d12RootArgument& argument : state.rootArguments)
            out.push_back(argument.kind);
        return out;
    };
    EXPECT_EQ(kinds(draws[1].state), kinds(draws[0].state));
    EXPECT_EQ(draws[1].state.pipelineState, draws[0].state.pipelineState);
    // With no list recording there is nothing to bind again.
    d.r.rig.gpu.rebindHeaps();
    EXPECT_EQ(d.r.rig.gpu.rebinds(), 1u);
    d.state.targets[0] = nullptr;
}

TEST(D3D12ModelPassTest, ArraysAreStagedInTheRingOrPast8MiBInAPageOfTheirOwn)
{
    DrawingRig d;
    D3D12ModelFrame frame;
    d.pass.drawModels(d.r.rig.gpu, d.state, frame);
    D3D12Texture view;
    EXPECT_FALSE(d.pass.stageArray(view, nullptr, 0));
    EXPECT_EQ(view.shaderViewSlot, 0u);
    const std::vector<std::array<float, 4>> small(3, {1, 2, 3, 4});
    ASSERT_TRUE(d.pass.stageArray(view, small.data(), 3));
    EXPECT_NE(view.shaderViewSlot, 0u);
    EXPECT_EQ(d.r.rig.gpu.ownPageRing().current.size(), 0u);
    // 524289 items are 16 bytes past 8 MiB.
    const std::vector<std::array<float, 4>> large(524289);
    ASSERT_TRUE(d.pass.stageArray(view, large.data(), 524289));
    ASSERT_EQ(d.r.rig.gpu.ownPageRing().current.size(), 1u);
    EXPECT_EQ(view.gpuAddress, d.r.rig.gpu.ownPageRing().current[0].resource->GetGPUVirtualAddress());
}

TEST(D3D12ModelPassTest, ThePictureIsCopiedAndTheCopyKeptWhileItsSizeHolds)
{
    DrawingRig d;
    D3D12ModelFrame frame;
    EXPECT_FALSE(d.pass.copyPicture(frame));
    D3D12Texture picture = d.r.rig.committed(16, 8, 1, true);
    frame.picture = &picture;
    d.pass.drawModels(d.r.rig.gpu, d.state, frame);
    ASSERT_TRUE(d.pass.copyPicture(frame));
    ID3D12Resource* copy = d.pass.colourCopy().resource.Get();
    EXPECT_EQ(d.pass.colourCopy().width, 16u);
    ASSERT_TRUE(d.pass.copyPicture(frame));
    EXPECT_EQ(d.pass.colourCopy().resource.Get(), copy);
    D3D12Texture wider = d.r.rig.committed(32, 8, 1, true);
    frame.picture = &wider;
    ASSERT_TRUE(d.pass.copyPicture(frame));
    EXPECT_EQ(d.pass.colourCopy().width, 32u);
}

TEST(D3D12ModelPassTest, ScopesAddTheirTimeUnderTheirNames)
{
    D3D12ModelPass pass;
    pass.beginScope(nullptr); // nothing open, no name: nothing counted
    EXPECT_TRUE(pass.scopeTotals().empty());
    pass.beginScope("models depth");
    pass.beginScope("models opaque");
    pass.beginScope(nullptr);
    std::vector<std::string> names;
    for (const auto& [name, ms] : pass.scopeTotals()) {
        names.push_back(name);
        EXPECT_GE(ms, 0.0);
    }
    const std::vector<std::string> expected = {"models depth", "models opaque", "models start"};
    EXPECT_EQ(names, expected);
}

TEST(D3D12ModelPassTest, FrameBlocksAndSamplersAreBoundWithTheMipBiasWhenAsked)
{
    DrawingRig d;
    D3D12ModelFrame frame;
    frame.mipBias = -1.0f;
    d.pass.drawModels(d.r.rig.gpu, d.state, frame);
    d.pass.bindFrameBlocks(frame, false);
    for (uint32_t slot : {4u, 7u, 8u})
        EXPECT_NE(d.state.constants[slot], 0u) << slot;
    const ModelStatePresets& p = d.pass.presets();
    EXPECT_EQ(d.state.samplers[2], p.linearClampNoMips);
    EXPECT_EQ(d.state.samplers[3], p.shadowCompare);
    EXPECT_EQ(d.state.samplers[4], p.linearClampMips);
    for (size_t i = 0; i < 9; ++i)
        EXPECT_EQ(d.state.samplers[7 + i], p.materialSamplers[i]) << i;

    d.state.samplersChanged = false;
    d.pass.bindFrameBlocks(frame, false);
    EXPECT_FALSE(d.state.samplersChanged); // the same values change nothing

    frame.samplerOverride = p.shadowCompare;
    d.pass.bindFrameBlocks(frame, true);
    EXPECT_TRUE(d.state.samplersChanged);
    EXPECT_EQ(d.state.samplers[2], p.shadowCompare);
    const D3D12_SAMPLER_DESC* biased = d.r.rig.gpu.samplerDesc(d.state.samplers[7]);
    ASSERT_NE(biased, nullptr);
    EXPECT_NE(d.state.samplers[7], p.materialSamplers[0]);
    EXPECT_EQ(biased->MipLODBias, -1.0f);
    EXPECT_EQ(biased->AddressU, D3D12_TEXTURE_ADDRESS_MODE_WRAP);
}

TEST(D3D12ModelPassTest, TheDepthThenTheOpaqueSweepsDrawTheReadyModels)
{
    DrawingRig d;
    // Each model: one plain primitive of every level and one masked one.
    OwnedModelAsset asset(5, 6);
    const std::vector<ModelMaterialView> materials = {{true, false, false}};
    const std::vector<ModelPrimitiveView> primitives = {{0, 3, -1, -1, false, 0}, {3, 3, 0, -1, false, 0}};
    asset.view.primitives = primitives;
    asset.view.materials = materials;
    std::vector<PlacedModelView> placed(3, PlacedModelView{&asset.view});
    D3D12Texture picture = d.r.rig.committed(8, 8, 1, true);
    D3D12Texture depth = depthTarget(d.r.rig.gpu);
    D3D12ModelFrame frame = frameOver(picture, &depth, &placed);
    placed[0].nodeRows = placed[2].nodeRows = oneNodeRows();
    ModelLighting look;
    look.viewMode = 7;
    frame.look = &look;
    d.pass.drawModels(d.r.rig.gpu, d.state, frame);

    const ModelPassOutcome& report = d.pass.state().world;
    EXPECT_TRUE(report.drew);
    EXPECT_EQ(report.instances, 2u);       // slot 1's nodes were not ready
    EXPECT_EQ(report.depthFirstCalls, 2u); // the plain primitives; no cut-outs asked
    EXPECT_EQ(report.calls, 4u);           // plain in sweep 0, masked in sweep 1
    EXPECT_EQ(report.depthWrites, 4u);     // sweep 1's two and the depth pass's two
    EXPECT_EQ(report.wire, 4u);
    EXPECT_EQ(report.triangles, 4u); // the opaque sweeps', which bind the paint sheet
    EXPECT_EQ(d.pass.state().refusedDraws, 0u) << d.pass.state().lastRefusal;
    const auto draws = d.run();
    EXPECT_EQ(draws.size(), 10u);
    for (const char* scope : {"models depth", "models opaque", "models wireframe"})
        EXPECT_EQ(d.pass.scopeTotals().count(scope), 1u) << scope;
    EXPECT_EQ(d.pass.scopeTotals().count("models backdrop"), 0u) << "nothing is drawn behind the models";
    d.state.targets[0] = nullptr;
    d.state.depthTarget = nullptr;
}

TEST(D3D12ModelPassTest, APartItsMaterialCutsWhollyAwayIsDrawnByTheWireframeAlone)
{
    // Model 0 holds a plain part and a part of the case's material; model 1 the latter alone.
    struct Case {
        const char* name;
        bool masked;
        float alpha;
        bool screen;
        bool cutAway;
    };
    const Case cases[] = {
        {"masked, no alpha", true, 0.0f, false, true},           {"masked, under the cut-off", true, 0.4f, false, true},
        {"masked, over the cut-off", true, 0.6f, false, false},  {"opaque, no alpha", false, 0.0f, false, false},
        {"a screen, masked, no alpha", true, 0.0f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawingRig d;
        d.pass.setShadowMapMaker([&](uint32_t slices, uint32_t, D3D12Texture& map, std::string& reason) {
            D3D12TextureDesc desc;
            desc.width = desc.height = 16;
            desc.slices = slices;
            desc.format = DXGI_FORMAT_D32_FLOAT;
            desc.depth = true;
            return d.r.rig.gpu.createCommittedTexture(desc, map, &reason);
        });
        ModelMaterialView tested;
        tested.masked = c.masked;
        tested.factors = {1, 1, 1, c.alpha};
        const std::vector<ModelMaterialView> materials = {ModelMaterialView{}, tested};
        std::vector<ModelMaterialPart> parts = {modelMaterialPart(materials[0]), modelMaterialPart(materials[1])};
        parts[1].facts.display = c.screen;
        const std::vector<ModelPrimitiveView> both = {{0, 3, 0}, {3, 3, 1}};
        const std::vector<ModelPrimitiveView> testedOnly = {{0, 3, 1}};
        std::deque<OwnedModelAsset> assets;
        std::vector<PlacedModelView> placed;
        for (const std::vector<ModelPrimitiveView>* primitives : {&both, &testedOnly}) {
            assets.emplace_back(uint64_t(assets.size() + 1), 6);
            assets.back().view.primitives = *primitives;
            assets.back().view.materials = materials;
            assets.back().view.materialParts = parts;
            placed.push_back({&assets.back().view});
            placed.back().nodeRows = oneNodeRows();
            placed.back().sphereCentre = {double(10 * placed.size()), 0, 0};
            placed.back().sphereRadius = 1;
        }
        D3D12Texture picture = d.r.rig.committed(8, 8, 1, true);
        D3D12Texture depth = depthTarget(d.r.rig.gpu);
        D3D12ModelFrame frame = frameOver(picture, &depth, &placed);
        ModelLighting look;
        look.viewMode = 7;
        frame.look = &look;
        d.pass.drawModels(d.r.rig.gpu, d.state, frame);

        const D3D12ModelPassState& s = d.pass.state();
        EXPECT_EQ(s.world.calls, c.cutAway ? 1u : 3u);
        EXPECT_EQ(s.world.wire, 3u) << "the wireframe view shows every part";
        // A model with nothing drawn casts no shadow: it takes no slice of the map.
        EXPECT_EQ(s.world.shadowCalls, c.cutAway ? 1u : 3u);
        EXPECT_EQ(s.world.slices, c.cutAway ? 1u : 2u);
        EXPECT_EQ(s.slots.shadowIndex[1], c.cutAway ? -1 : 1);
        EXPECT_EQ(s.refusedDraws, 0u) << s.lastRefusal;
        static_cast<void>(d.run());
        d.state.targets[0] = nullptr;
        d.state.depthTarget = nullptr;
    }
}

TEST(D3D12ModelPassTest, TheLookDecidesWhatIsDrawnBehindAndOverTheModels)
{
    struct Case {
        const char* name;
        bool depth;
        float opacity;
        std::vector<std::string> scopesDrawing; // the scopes of the full-screen draws, in order
        const char* photograph;
        float factor; // the blend factor of the photograph laid over, when it is
        const char* lens = "f/2.8 focused at 20.00 m, circles to 4 pixels";
    };
    const Case cases[] = {
        {"everything over the models",
         true,
         0.25f,
         {"models backdrop", "models over", "models over", "models over", "models over"},
         "dusk.png behind, over the model at 0.750000, edges drawn",
         0.25f,
         "f/2.8 focused at 20.00 m, circles to 4 pixels"},
        {"an opaque model: the photograph stays behind",
         true,
         1.0f,
         {"models backdrop", "models over", "models over", "models over"},
         "dusk.png behind, edges drawn",
         -1.0f,
         "f/2.8 focused at 20.00 m, circles to 4 pixels"},
        // Without depth the flags that need it are off; the photograph is still behind.
        {"no depth",
         false,
         0.25f,
         {"models backdrop"},
         "dusk.png behind, over the model at 0.750000, edges drawn",
         -1.0f,
         "off"},
    };
    for (const Case& c : cases) {
        DrawingRig d;
        D3D12Texture picture = d.r.rig.committed(8, 8, 1, true);
        D3D12Texture depth = sampledDepth(d.r.rig.gpu, 8, 8);
        d.pass.photograph() = d.r.rig.committed(4, 4);
        ModelLighting look;
        int handle = 0;
        look.sourceHandle = &handle;
        look.photographName = "dusk.png";
        look.photoValue = c.opacity;
        look.photoSwitch = true;
        look.fNumber = 2.8f;
        D3D12ModelFrame frame = frameOver(picture, c.depth ? &depth : nullptr, nullptr);
        frame.look = &look;
        frame.hasDepth = c.depth;
        frame.metresPerUnit = 0.5f;
        look.focusDistance = 20.0f;
        d.pass.drawModels(d.r.rig.gpu, d.state, frame);
        const ModelPassOutcome& report = d.pass.state().world;
        EXPECT_EQ(report.photograph, c.photograph) << c.name;
        EXPECT_EQ(report.lens, c.lens) << c.name;
        EXPECT_EQ(report.screen, "off") << c.name;
        EXPECT_EQ(d.pass.state().refusedDraws, 0u) << d.pass.state().lastRefusal;
        const auto draws = d.run();
        EXPECT_EQ(draws.size(), c.scopesDrawing.size()) << c.name;
        if (c.factor >= 0.0f && draws.size() >= 3) {
            // The depth resolve, then the photograph over, blended by the opacity.
            EXPECT_EQ(draws[2].state.blendFactor[0], c.factor) << c.name;
            EXPECT_EQ(draws[2].state.blendFactor[3], c.factor) << c.name;
        }
        EXPECT_EQ(d.pass.overDepth().width, c.depth ? 8u : 0u) << c.name;
        d.state.targets[0] = nullptr;
        d.state.depthTarget = nullptr;
    }
}

TEST(D3D12ModelPassTest, GlassIsDrawnAfterTheOpaqueModelsOverACopyOfThePicture)
{
    DrawingRig d;
    OwnedModelAsset asset(8, 6);
    std::vector<ModelMaterialView> materials = {{false, true, true, true}}; // double-sided glass reading behind
    const std::vector<ModelPrimitiveView> primitives = {{0, 3, -1, -1, false, 0}, {3, 3, 0, -1, false, 0, -1, 0}};
    asset.view.primitives = primitives;
    asset.view.materials = materials;
    const std::vector<std::array<double, 3>> centres = {{0, 0, 5}};
    PlacedModelView model{&asset.view};
    model.nodeCentres = centres;
    model.nodeRows = oneNodeRows();
    const std::vector<PlacedModelView> placed = {model};
    D3D12Texture picture = d.r.rig.committed(8, 8, 1, true);
    D3D12Texture depth = depthTarget(d.r.rig.gpu);
    D3D12ModelFrame frame = frameOver(picture, &depth, &placed);
    d.pass.drawModels(d.r.rig.gpu, d.state, frame);
    EXPECT_EQ(d.pass.state().refusedDraws, 0u) << d.pass.state().lastRefusal;

    ASSERT_EQ(d.pass.glass().size(), 2u);
    EXPECT_TRUE(d.pass.glass()[0].backFaces);
    const ModelPassOutcome& report = d.pass.state().world;
    EXPECT_EQ(report.transparent, 1u); // back and front faces, counted once
    EXPECT_EQ(report.calls, 1u);       // the glass stays out of the opaque sweeps
    EXPECT_EQ(d.pass.colourCopy().width, 8u);
    EXPECT_EQ(d.state.textures[119], nullptr); // emptied after the glass
    const auto draws = d.run();
    // The depth pre-pass, the opaque sweep and the glass twice.
    ASSERT_EQ(draws.size(), 4u);
    const D3D12_RASTERIZER_DESC& back = d.pass.presets().backFaces;
    EXPECT_EQ(back.CullMode, D3D12_CULL_MODE_FRONT);

    // Nothing reads the picture behind: no copy is made.
    DrawingRig plain;
    materials[0].readsBehind = false;
    plain.pass.drawModels(plain.r.rig.gpu, plain.state, frame);
    EXPECT_EQ(plain.pass.glass().size(), 2u);
    EXPECT_EQ(plain.pass.colourCopy().resource, nullptr);
    d.state.targets[0] = nullptr;
    d.state.depthTarget = nullptr;
    plain.state.targets[0] = nullptr;
    plain.state.depthTarget = nullptr;
}

// A scope is stamped only where its pass records work: every stamp makes the device wait for
// all the work before it, so a pass with nothing to draw opens none.
TEST(D3D12ModelPassTest, EachClosedScopeStampsAProbeOfItsName)
{
    DrawingRig d;
    D3D12Texture picture = d.r.rig.committed(8, 8, 1, true);
    D3D12ModelFrame frame = frameOver(picture, nullptr, nullptr);
    const std::vector<std::string> each = {"models start", "models depth", "models opaque"};
    std::vector<std::string> first = each;
    first.insert(first.begin() + 1, "models environment");
    struct Case {
        const char* name;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"the first frame captures the sky", first},
        {"the next keeps it, and nothing draws behind, over or through the models", each},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::StampingClock clock;
        GpuTiming timing;
        timing.setClock(&clock);
        timing.setProbes(true);
        timing.beginFrame();
        frame.timing = &timing;
        d.pass.drawModels(d.r.rig.gpu, d.state, frame);
        const GpuTiming::Slot& slot = timing.slot(timing.currentSlot());
        const std::vector<std::string> names(slot.probeLabels.begin(), slot.probeLabels.begin() + slot.probeCount);
        EXPECT_EQ(names, c.expected);
        ASSERT_EQ(clock.points.size(), c.expected.size());
        EXPECT_EQ(clock.points.front(), GpuTiming::kFirstProbePoint);
    }
    d.state.targets[0] = nullptr;
}

// A screen-depth copy the device refuses leaves the effects no depth to march against, the
// pass's notes saying why, and nothing counted as drawn. Only several samples are copied: a
// single-sampled depth is read as it is.
TEST(D3D12ModelPassTest, ARefusedScreenDepthCopyIsNoDepthAndSaysSo)
{
    DrawingRig d;
    D3D12Texture picture = d.r.rig.committed(8, 8, 1, true);
    D3D12Texture depth = sampledDepth(d.r.rig.gpu, 8, 8, 4);
    D3D12ModelFrame frame = frameOver(picture, &depth, nullptr);
    std::vector<TrailRecord> puffs(1);
    puffs[0].rows[0] = {0, 0, 10, 1};
    frame.puffs = &puffs;
    frame.hasDepth = true;
    d.r.rig.softDevice().script().refuseCall("CreateGraphicsPipelineState");
    d.pass.drawSmokeFlamesStreaks(d.r.rig.gpu, d.state, frame);
    d.r.rig.softDevice().script().clear();
    EXPECT_EQ(d.pass.state().smoke, "no depth to march against");
    EXPECT_EQ(d.pass.effectCounts().puffs, 0u);
    const std::vector<std::string>& notes = d.pass.notes().texts();
    EXPECT_TRUE(std::any_of(notes.begin(), notes.end(), [](const std::string& note) {
        return note.rfind("the screen's depth copy was refused: ", 0) == 0;
    })) << notes.size();
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

size_t environmentDraws(DrawingRig& d)
{
    d.r.rig.gpu.submit(false);
    d.r.rig.gpu.finish();
    const RecordedDraws draws = d.r.rig.softDevice().work().draws().take();
    return size_t(std::count_if(draws.begin(), draws.end(),
                                [&](const auto& draw) { return drawsEnvironment(d.pass, d.r.rig.gpu, draw.state); }));
}

TEST(D3D12ModelPassTest, TheEnvironmentIsMadeOncePerKey)
{
    DrawingRig d;
    D3D12Texture picture = d.r.rig.committed(8, 8, 1, true);
    D3D12ModelFrame frame = frameOver(picture, nullptr, nullptr);
    // Six faces captured, six levels of six faces prefiltered, and the coefficients.
    d.pass.drawModels(d.r.rig.gpu, d.state, frame);
    EXPECT_EQ(environmentDraws(d), 43u);
    d.pass.drawModels(d.r.rig.gpu, d.state, frame);
    EXPECT_EQ(environmentDraws(d), 0u);
    EXPECT_EQ(d.pass.state().environmentBuilds, 1u);

    // The studio lights this frame, so the sky's key counts; under the stage's sky and sun
    // it does not, but the world's state does.
    frame.skyKey = 7;
    d.pass.drawModels(d.r.rig.gpu, d.state, frame);
    EXPECT_EQ(environmentDraws(d), 43u);
    frame.worldFlags = {true, true};
    d.pass.drawModels(d.r.rig.gpu, d.state, frame);
    EXPECT_EQ(environmentDraws(d), 43u);
    frame.skyKey = 8;
    d.pass.drawModels(d.r.rig.gpu, d.state, frame);
    EXPECT_EQ(environmentDraws(d), 0u);
    frame.worldKey = 1;
    d.pass.drawModels(d.r.rig.gpu, d.state, frame);
    EXPECT_EQ(environmentDraws(d), 43u);
    EXPECT_EQ(d.pass.state().environmentBuilds, 4u);
    EXPECT_EQ(d.pass.state().refusedDraws, 0u) << d.pass.state().lastRefusal;
}

// Under the stage's sky and sun the sky's light on the ground, from the frame's harmonics,
// and the stage's ground albedo fill the block's ground row, so another sky captures the
// surroundings again; lit by the studio the row keeps no sky light and the sky's change
// captures nothing.
TEST(D3D12ModelPassTest, TheSkysLightOnTheGroundFillsTheGroundRowUnderTheStagesSky)
{
    DrawingRig d;
    D3D12Texture picture = d.r.rig.committed(8, 8, 1, true);
    D3D12ModelFrame frame = frameOver(picture, nullptr, nullptr);
    frame.worldFlags = {true, true};
    frame.hasEnvironment = true;
    frame.groundAlbedo = 0.3f;
    for (size_t c = 0; c < 3; ++c)
        frame.environment[c] = {1.0f + float(c), 0.5f, 0.25f, 0.0f, 0.0f, 0.0f, 0.1f, 0.0f, 0.2f};
    d.pass.drawModels(d.r.rig.gpu, d.state, frame);
    EXPECT_EQ(environmentDraws(d), 43u);
    const Float4 ground = d.pass.state().frameBlock.mfGround;
    for (size_t c = 0; c < 3; ++c)
        EXPECT_NEAR(ground[c], 0.282095 * (1.0 + double(c)) + 0.488603 * 0.5 - 0.315392 * 0.1 - 0.546274 * 0.2, 1e-5)
            << c;
    EXPECT_EQ(ground[3], 0.3f);
    d.pass.drawModels(d.r.rig.gpu, d.state, frame);
    EXPECT_EQ(environmentDraws(d), 0u);
    frame.environment[1][0] = 3.0f;
    d.pass.drawModels(d.r.rig.gpu, d.state, frame);
    EXPECT_EQ(environmentDraws(d), 43u) << "another sky's light";

    frame.worldFlags = {false, false};
    d.pass.drawModels(d.r.rig.gpu, d.state, frame);
    EXPECT_EQ(environmentDraws(d), 43u) << "the studio's surroundings";
    EXPECT_EQ(d.pass.state().frameBlock.mfGround, (Float4{0.0f, 0.0f, 0.0f, 0.3f}));
    frame.environment[1][0] = 4.0f;
    d.pass.drawModels(d.r.rig.gpu, d.state, frame);
    EXPECT_EQ(environmentDraws(d), 0u);
    EXPECT_EQ(d.pass.state().refusedDraws, 0u) << d.pass.state().lastRefusal;
}

// The world's surroundings follow its sky, not the camera: the frame's atmosphere block of a
// camera turned away (whose veil row follows its forward direction, as the frame's block is
// built) captures them no more; the sun's move captures them again.
TEST(D3D12ModelPassTest, TheWorldsSurroundingsFollowItsSkyNotTheCamerasTurn)
{
    const auto blockOf = [](const std::function<void(AtmoStage&)>& change) {
        AtmoStage stage;
        prepareStage(stage);
        change(stage);
        stage.buildConstants();
        AtmoConstants block;
        stage.envConstants(block);
        return block;
    };
    const auto keyOf = [](const AtmoConstants& block) {
        std::array<uint8_t, sizeof(AtmoConstants)> bytes;
        std::memcpy(bytes.data(), &block, sizeof block);
        return environmentWorldKey(bytes);
    };
    const auto turn = [](AtmoStage& s) {
        const float a = 40.0f * 3.14159265f / 180.0f;
        const float turned[9] = {std::cos(a), 0, -std::sin(a), 0, 1, 0, std::sin(a), 0, std::cos(a)};
        std::copy(turned, turned + 9, s.camera.rotation);
    };
    const AtmoConstants level = blockOf([](AtmoStage&) {});
    ASSERT_NE(blockOf(turn).atmoVeil, level.atmoVeil) << "the turn moves the sun's glow about the view";
    struct Case {
        const char* name;
        std::function<void(AtmoStage&)> change;
        size_t draws;
    };
    const Case cases[] = {
        {"the camera turned 30 degrees, past the sun", turn, 0},
        {"the sun five degrees higher", [](AtmoStage& s) { s.fit.params.sunElevation += 5.0f; }, 43},
        {"the sun 20 degrees round", [](AtmoStage& s) { s.record.sunAt[0] += 20.0f; }, 43},
    };
    for (const Case& c : cases) {
        DrawingRig d;
        D3D12Texture picture = d.r.rig.committed(8, 8, 1, true);
        D3D12ModelFrame frame = frameOver(picture, nullptr, nullptr);
        frame.worldFlags = {true, true};
        frame.worldKey = keyOf(level);
        d.pass.drawModels(d.r.rig.gpu, d.state, frame);
        EXPECT_EQ(environmentDraws(d), 43u) << c.name;
        frame.worldKey = keyOf(blockOf(c.change));
        d.pass.drawModels(d.r.rig.gpu, d.state, frame);
        EXPECT_EQ(environmentDraws(d), c.draws) << c.name;
    }
}

TEST(D3D12ModelPassTest, TheCapturedCubesLevelsAreDrawnByTheMipChainBeforeTheyAreRead)
{
    DrawingRig d;
    D3D12Texture picture = d.r.rig.committed(8, 8, 1, true);
    D3D12ModelFrame frame = frameOver(picture, nullptr, nullptr);
    // The chain is given the captured cube once a build, after its six faces and before the
    // prefilter and the coefficients read its lower levels.
    std::vector<std::pair<const D3D12Texture*, size_t>> given;
    d.pass.setMipChain([&](D3D12Texture& cube, std::string&) {
        given.emplace_back(&cube, environmentDraws(d));
        return true;
    });
    d.pass.drawModels(d.r.rig.gpu, d.state, frame);
    ASSERT_EQ(given.size(), 1u);
    EXPECT_EQ(given[0].first, &d.pass.sky().captured);
    EXPECT_EQ(given[0].second, 6u) << "the six faces captured before the chain";
    EXPECT_EQ(environmentDraws(d), 37u) << "the prefilter and the coefficients after it";
    EXPECT_EQ(d.pass.state().refusedDraws, 0u) << d.pass.state().lastRefusal;

    // A chain refused is a refused draw of the pass, with the chain's reason (or the view
    // ring's when it gives none); the prefilter and the coefficients are still drawn.
    for (const std::string why : {std::string("the pipeline was refused"), std::string()}) {
        d.pass.setMipChain([&why](D3D12Texture&, std::string& reason) {
            reason = why;
            return false;
        });
        frame.worldFlags = {true, true};
        frame.worldKey += 1;
        const uint64_t refused = d.pass.state().refusedDraws;
        d.pass.drawModels(d.r.rig.gpu, d.state, frame);
        EXPECT_EQ(environmentDraws(d), 43u);
        EXPECT_EQ(d.pass.state().refusedDraws, refused + 1);
        EXPECT_EQ(d.pass.state().lastRefusal,
                  "the captured sky's mip chain was not drawn: " +
                      (why.empty() ? std::string("the device had no room for its views") : why));
    }
}

TEST(D3D12ModelPassTest, TheInsetDrawsWithItsOwnWordsAndPutsTheWorldsBack)
{
    DrawingRig d;
    D3D12Texture picture = d.r.rig.committed(8, 8, 1, true);
    D3D12Texture depth = sampledDepth(d.r.rig.gpu, 8, 8);
    // The world: lit by the stage's sky and sun at an exposure of 2, asking every ray
    // feature while no top level was built.
    D3D12ModelFrame world = frameOver(picture, &depth, nullptr);
    world.hasDepth = true;
    world.worldFlags = {true, true};
    world.exposure = 2.0f;
    world.rays = {true, true, true, true, true, 16, 4, 256, 2, 0.5f};
    world.eye = {10, -5, 3};
    world.lensH = 200;
    world.displaySize = {8, 8};
    world.frameNumber = 5;
    d.pass.drawModels(d.r.rig.gpu, d.state, world);
    const D3D12ModelPassState& s = d.pass.state();
    ASSERT_TRUE(s.world.drew) << s.world.reason;
    EXPECT_TRUE(s.lighting.worldLit);
    EXPECT_EQ(s.lighting.exposure, 2.0f);
    for (const Float4* word : {&s.frameBlock.mfRt, &s.frameBlock.mfRt2, &s.frameBlock.mfRt3, &s.frameBlock.mfRt8,
                               &s.frameBlock.mfRt9, &s.frameBlock.mfRt10})
        EXPECT_EQ(*word, (Float4{0, 0, 0, 0}));
    const ModelFrame worldBlock = s.frameBlock;
    const ModelLightingWords worldWords = s.lighting;
    const std::array<bool, 11> worldSwitches = s.lookFlags;

    // The inset: the studio's light from another eye, over the right half.
    D3D12ModelFrame inset = frameOver(picture, &depth, nullptr);
    inset.hasDepth = true;
    inset.viewport = {4, 0, 4, 8};
    inset.eye = {0, 0, 0};
    inset.frameNumber = 5;
    std::vector<Streak> streaks(1);
    streaks[0].colours[0] = {1, 1, 1};
    inset.streaks = &streaks;
    d.pass.drawInset(d.r.rig.gpu, d.state, inset);
    ASSERT_TRUE(s.inset.drew) << s.inset.reason;
    EXPECT_EQ(s.inset.streaks, 1u) << "its streaks are drawn over it";
    EXPECT_EQ(std::memcmp(&s.frameBlock, &worldBlock, sizeof worldBlock), 0);
    EXPECT_EQ(s.lighting, worldWords);
    EXPECT_EQ(s.lookFlags, worldSwitches);
    EXPECT_TRUE(s.world.drew);
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

TEST(D3D12ModelPassTest, TheLampGridIsBuiltWhenLampsAreWantedAndAgainWhenTheCameraMoves)
{
    DrawingRig d;
    D3D12Texture picture = d.r.rig.committed(8, 8, 1, true);
    D3D12ModelFrame frame = frameOver(picture, nullptr, nullptr);
    GridLamp lamp;
    lamp.position = {4, 0, 4};
    lamp.reach = 8;
    lamp.colour = {1, 1, 1};
    const GridLamp lamps[] = {lamp};
    frame.lamps = lamps;
    std::vector<float> beams(1092, 0.5f);
    frame.beamTable = beams;
    frame.frameNumber = 3;
    d.pass.drawModels(d.r.rig.gpu, d.state, frame);
    const D3D12ModelPassState& s = d.pass.state();
    EXPECT_FALSE(s.gridInUse) << "no lamps wanted";
    EXPECT_EQ(s.frameBlock.mfLightGrid1[3], 0.0f);

    frame.lampsWanted = true;
    d.pass.drawModels(d.r.rig.gpu, d.state, frame);
    EXPECT_TRUE(s.gridInUse);
    EXPECT_EQ(s.frameBlock.mfLightGrid0[2], 2.0f);
    EXPECT_EQ(s.frameBlock.mfLightGrid1[1], 1.0f);
    EXPECT_EQ(s.frameBlock.mfLightGrid1[3], 1.0f);
    EXPECT_EQ(s.environment.mbBeamHead[2], 1.0f) << "a negative beam angle: no lean";
    EXPECT_EQ(s.environment.mbBeamCell[959], (Float4{0.5f, 0.5f, 0.5f, 0.5f}));
    const float origin = s.frameBlock.mfLightGrid0[0];

    // The same frame with the camera moved a little builds the grid again from it.
    frame.eye = {0.25, 0, 0};
    d.pass.drawModels(d.r.rig.gpu, d.state, frame);
    EXPECT_EQ(s.frameBlock.mfLightGrid0[0], origin - 0.25f);
    EXPECT_EQ(s.refusedDraws, 0u) << s.lastRefusal;
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

TEST(D3D12ModelPassTest, ASelfShadowSliceIsClearedBeforeDrawsThatMayReachItAndOnlyThen)
{
    DrawingRig d;
    d.pass.setShadowMapMaker([&](uint32_t slices, uint32_t, D3D12Texture& map, std::string& reason) {
        D3D12TextureDesc desc;
        desc.width = desc.height = 16;
        desc.slices = slices;
        desc.format = DXGI_FORMAT_D32_FLOAT;
        desc.depth = true;
        return d.r.rig.gpu.createCommittedTexture(desc, map, &reason);
    });
    D3D12Texture picture = d.r.rig.committed(8, 8, 1, true);
    OwnedModelAsset asset(1, 3);
    const std::vector<ModelPrimitiveView> triangle = {{0, 3}};
    asset.view.primitives = triangle;
    std::vector<PlacedModelView> placed = {{&asset.view}};
    placed[0].sphereCentre = {1.5, 0, 0};
    placed[0].sphereRadius = 1.5;
    // The triangle on its slice, a hundred units to the side of it, and half a unit aside.
    const auto moved = [](float x) {
        std::array<float, 28> rows{};
        std::copy(oneNodeRows().begin(), oneNodeRows().end(), rows.begin());
        rows[3] = x;
        return rows;
    };
    const std::array<float, 28> away = moved(100), aside = moved(0.5f);
    // A frame whose slice's inputs are those it was last drawn from keeps it: no draw, no clear.
    // Without the floor, which reads a slice anywhere, only where the draws may land is read,
    // and cleared before them: draws that land nowhere on it need no clear.
    const struct {
        const char* what;
        std::span<const float> rows;
        uint32_t calls, clears;
    } frames[] = {{"in place, the map just made", oneNodeRows(), 1, 1},
                  {"moved away", away, 1, 0},
                  {"still away", away, 0, 0},
                  {"back in place", oneNodeRows(), 1, 1},
                  {"still in place", oneNodeRows(), 0, 0},
                  {"half a unit aside", aside, 1, 1}};
    D3D12ModelFrame frame = frameOver(picture, nullptr, &placed);
    for (const auto& f : frames) {
        placed[0].nodeRows = f.rows;
        d.pass.drawModels(d.r.rig.gpu, d.state, frame);
        const D3D12ModelPassState& s = d.pass.state();
        EXPECT_EQ(s.world.shadowCalls, f.calls) << f.what;
        EXPECT_EQ(s.world.shadowsKept, 1 - f.calls) << f.what;
        EXPECT_EQ(s.world.shadowClears, f.clears) << f.what;
        EXPECT_EQ(s.slots.shadowIndex[0], 0) << f.what;
        // A kept slice records nothing, so no scope of the shadows is stamped.
        std::map<std::string, double> scopes;
        EXPECT_EQ(d.pass.takeScopeTotals(scopes), 1u);
        EXPECT_EQ(scopes.count("models shadows"), f.calls) << f.what;
    }
    EXPECT_EQ(d.pass.state().refusedDraws, 0u) << d.pass.state().lastRefusal;
}

TEST(D3D12ModelPassTest, EachRootModelTakesASliceOfTheSelfShadowMapWithItsAttachments)
{
    DrawingRig d;
    std::vector<uint32_t> asked;
    // A small map of the slices asked for, refusing four.
    d.pass.setShadowMapMaker([&](uint32_t slices, uint32_t, D3D12Texture& map, std::string& reason) {
        asked.push_back(slices);
        if (slices == 4) {
            reason = "too large";
            return false;
        }
        D3D12TextureDesc desc;
        desc.width = desc.height = 16;
        desc.slices = slices;
        desc.format = DXGI_FORMAT_D32_FLOAT;
        desc.depth = true;
        return d.r.rig.gpu.createCommittedTexture(desc, map, &reason);
    });
    D3D12Texture picture = d.r.rig.committed(8, 8, 1, true);
    std::deque<OwnedModelAsset> assets;
    std::vector<PlacedModelView> placed;
    // Three roots, the second with an attachment; then a fourth root, past the three slices
    // a refused four left.
    for (int i = 0; i < 5; ++i) {
        assets.emplace_back(uint64_t(i + 1), 3);
        placed.push_back({&assets.back().view});
        placed.back().sphereCentre = {double(10 * i), 0, 0};
        placed.back().sphereRadius = 1;
    }
    placed[2].parent = 1;
    placed[2].sphereCentre = {13, 0, 0};
    const std::vector<ModelPrimitiveView> triangle = {{0, 3}};
    assets[0].view.primitives = triangle;
    assets[1].view.primitives = triangle;
    for (PlacedModelView& model : placed)
        model.nodeRows = oneNodeRows();
    const std::vector<PlacedModelView> firstFour(placed.begin(), placed.begin() + 4);
    D3D12ModelFrame frame = frameOver(picture, nullptr, &firstFour);
    d.pass.drawModels(d.r.rig.gpu, d.state, frame);
    const D3D12ModelPassState& s = d.pass.state();
    EXPECT_EQ(asked, (std::vector<uint32_t>{4, 3}));
    EXPECT_EQ(s.world.slices, 3u);
    // Each slice is drawn through its own depth view: model 0's primitive into slice 0 and
    // model 1's into slice 1.
    EXPECT_EQ(s.world.shadowCalls, 2u);
    // The next frame's fourth root finds no slice left; the three slices' models are where
    // they were drawn from, so the slices are kept.
    frame.placedModels = &placed;
    d.pass.drawModels(d.r.rig.gpu, d.state, frame);
    EXPECT_EQ(s.world.shadowCalls, 0u);
    EXPECT_EQ(s.world.shadowsKept, 3u);
    EXPECT_EQ(asked, (std::vector<uint32_t>{4, 3, 4}));
    EXPECT_EQ(d.pass.shadowMap().slices, 3u);
    EXPECT_EQ(s.world.slices, 3u);
    EXPECT_EQ((std::vector<int32_t>(s.slots.shadowIndex.begin(), s.slots.shadowIndex.begin() + 5)),
              (std::vector<int32_t>{0, 1, 1, 2, -1}));
    bool noted = false;
    for (const std::string& note : d.pass.notes().texts())
        noted = noted || note == "the device gave the self-shadow 3 of the 4 slices asked for: the models past them go "
                                 "without";
    EXPECT_TRUE(noted);
    // The second root's slice takes in its attachment: 1.02 times (1 + 3 + 1) / 2 across.
    EXPECT_FLOAT_EQ(s.slots.shadows[1].texelSize, float(2 * 2.5 * 1.02 / 4096));
    EXPECT_EQ(s.refusedDraws, 0u) << s.lastRefusal;
    const std::array<uint32_t, 4>& views = d.pass.shadowMap().sliceViews;
    EXPECT_NE(views[0], 0u);
    EXPECT_NE(views[1], views[0]);
    EXPECT_NE(views[2], 0u);
    EXPECT_EQ(views[3], 0u) << "three slices made";
    std::vector<uint64_t> shadowViews;
    for (const auto& draw : d.run())
        if (draw.state.renderTargets.empty() && draw.state.depthStencil != 0)
            shadowViews.push_back(draw.state.depthStencil);
    const std::vector<uint64_t> expected = {d.r.rig.gpu.depthHandle(views[0]).ptr,
                                            d.r.rig.gpu.depthHandle(views[1]).ptr};
    EXPECT_EQ(std::vector<uint64_t>(shadowViews.end() - std::min<size_t>(2, shadowViews.size()), shadowViews.end()),
              expected);

    // A frame whose sun's shadow is traced by ray gives no model a slice.
    frame.rays.shadows = true;
    d.pass.drawModels(d.r.rig.gpu, d.state, frame);
    EXPECT_EQ(s.slots.shadowIndex[0], -1);
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

TEST(D3D12ModelPassTest, ThePlacedModelsEmittersJoinTheGridAsStaticOnesOnTheirFirstFrame)
{
    DrawingRig d;
    D3D12Texture picture = d.r.rig.committed(8, 8, 1, true);
    OwnedModelAsset asset(1, 3);
    const std::vector<float> rows = {0, 0, 0, 1, 1, 1, 0, 0, 1, 0, 1, 0, 0, 0};
    asset.view.emitterRows = rows;
    std::vector<PlacedModelView> placed = {{&asset.view}};
    placed[0].position = {5, 0, 5};
    D3D12ModelFrame frame = frameOver(picture, nullptr, &placed);
    frame.lampsWanted = true;
    d.pass.drawModels(d.r.rig.gpu, d.state, frame);
    const D3D12ModelPassState& s = d.pass.state();
    EXPECT_EQ(s.grid.stats.emitters, 0u) << "not asked";
    EXPECT_FALSE(s.gridInUse);

    frame.emittersWanted = true;
    frame.frameNumber = 1;
    d.pass.drawModels(d.r.rig.gpu, d.state, frame);
    EXPECT_EQ(s.emitterClasses[0], 1);
    EXPECT_EQ(s.grid.stats.emitters, 1u);
    EXPECT_EQ(s.grid.stats.moving, 0u);
    EXPECT_EQ(s.grid.stats.lamps, 0u);
    EXPECT_TRUE(s.gridInUse) << "a grid of emitters alone is in use";
    EXPECT_EQ(s.frameBlock.mfLightGrid1[1], 0.0f);
    EXPECT_EQ(s.frameBlock.mfLightGrid1[3], 1.0f);

    // Moved: its key changed, so it moves and is drawn from the moving list.
    placed[0].position = {6, 0, 5};
    frame.frameNumber = 2;
    d.pass.drawModels(d.r.rig.gpu, d.state, frame);
    EXPECT_EQ(s.emitterClasses[0], 2);
    EXPECT_EQ(s.grid.stats.moving, 1u);
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

TEST(D3D12ModelPassTest, TheFloorsMapIsOfTheFirstModelAndItsReflectionOfEveryReadyOne)
{
    DrawingRig d;
    D3D12Texture picture = d.r.rig.committed(8, 8, 1, true);
    OwnedModelAsset first(1, 3), second(2, 3);
    const std::vector<ModelPrimitiveView> triangle = {{0, 3}};
    first.view.primitives = second.view.primitives = triangle;
    second.view.levels = 4;
    std::vector<PlacedModelView> placed = {{&first.view}, {&second.view}};
    placed[1].level = 3;
    D3D12ModelFrame frame = frameOver(picture, nullptr, &placed);
    frame.viewport = {0, 0, 1, 8};
    ModelLighting look;
    look.switchC = true; // the floor, and under the neutral studio its reflection
    look.floorHeight = -2.5f;
    frame.look = &look;
    frame.metresPerUnit = 0.5f;
    placed[0].nodeRows = placed[1].nodeRows = oneNodeRows();
    d.pass.drawModels(d.r.rig.gpu, d.state, frame);
    const D3D12ModelPassState& s = d.pass.state();
    EXPECT_EQ(s.world.floor, "at -2.500000 (world y), its map from below 512 square");
    EXPECT_EQ(s.floor.map.width, 512u);
    // A model of no size maps a square of 1 mm.
    EXPECT_FLOAT_EQ(s.floor.mapRows[0], 1000.0f);
    // A frame one pixel wide gives a reflection one pixel wide, drawn whole.
    EXPECT_EQ(s.floor.reflection[0].width, 1u);
    EXPECT_EQ(s.floor.reflection[0].height, 4u);
    EXPECT_TRUE(s.floor.reflectionReady);
    EXPECT_EQ(s.refusedDraws, 0u) << s.lastRefusal;
    // The map draws the first model only; the reflection both; then the two blur passes.
    const RecordedDraws draws = d.run();
    size_t small = 0, map = 0;
    for (const auto& draw : draws) {
        map += draw.state.viewport[2] == 512.0f ? 1 : 0;
        small += draw.state.viewport[2] == 1.0f && draw.state.viewport[3] == 4.0f ? 1 : 0;
    }
    EXPECT_EQ(map, 1u);
    EXPECT_EQ(small, 4u);
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

TEST(D3D12ModelPassTest, TheModelsThatMovedDrawTheirOwnMotionOnceTheWorldsModelsDrew)
{
    DrawingRig d;
    D3D12Texture picture = d.r.rig.committed(8, 8, 1, true);
    D3D12Texture motion = d.r.rig.committed(8, 8, 1, true);
    OwnedModelAsset first(1, 3), second(2, 3);
    const std::vector<ModelPrimitiveView> triangle = {{0, 3}};
    first.view.primitives = second.view.primitives = triangle;
    std::vector<PlacedModelView> placed = {{&first.view}, {&second.view}};
    placed[1].previous.valid = true;
    D3D12ModelFrame frame = frameOver(picture, nullptr, &placed);
    frame.frameNumber = 4;
    const std::array<float, 24> block{};
    d.pass.drawModelsMotion(d.r.rig.gpu, d.state, frame, motion, nullptr, block);
    EXPECT_EQ(d.pass.state().motion, "the models did not draw this frame");

    d.pass.drawModels(d.r.rig.gpu, d.state, frame);
    d.run();
    d.pass.drawModelsMotion(d.r.rig.gpu, d.state, frame, motion, nullptr, block);
    EXPECT_EQ(d.pass.state().motion, "");
    EXPECT_EQ(d.pass.motionCounts().models, 1u);
    EXPECT_EQ(d.pass.motionCounts().withPrevious, 1u);
    EXPECT_EQ(d.pass.motionCounts().calls, 1u);
    EXPECT_EQ(d.run().size(), 1u);
    EXPECT_EQ(d.pass.state().refusedDraws, 0u) << d.pass.state().lastRefusal;

    frame.frameNumber = 5;
    d.pass.drawModelsMotion(d.r.rig.gpu, d.state, frame, motion, nullptr, block);
    EXPECT_EQ(d.pass.state().motion, "the models did not draw this frame");
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

TEST(D3D12ModelPassTest, HotExhaustsBendThePictureAndBurningOnesDrawTheirFlames)
{
    DrawingRig d;
    D3D12Texture picture = d.r.rig.committed(8, 8, 1, true);
    D3D12Texture depth = sampledDepth(d.r.rig.gpu, 8, 8);
    D3D12ModelFrame frame = frameOver(picture, &depth, nullptr);
    frame.hasDepth = true;
    ModelLighting look;
    look.floorE = look.floorF = true; // the exhausts and their haze
    frame.look = &look;
    std::array<ModelExhaust, 2> exhausts{};
    exhausts[0].rows[4][1] = 1800; // burning
    exhausts[0].rows[6] = {290, 900, 4, 0};
    exhausts[1].rows[6] = {290, 292, 4, 0}; // neither hot nor burning
    frame.exhausts = exhausts;
    d.pass.drawModels(d.r.rig.gpu, d.state, frame);
    const D3D12ModelPassState& s = d.pass.state();
    EXPECT_EQ(s.refusedDraws, 0u) << s.lastRefusal;
    // One plume's haze and one flame.
    EXPECT_EQ(s.world.exhausts, 2u);
    const RecordedDraws draws = d.run();
    size_t boxes = 0, halfSize = 0;
    for (const auto& draw : draws) {
        boxes += draw.args.vertexCount == 36 ? 1 : 0;
        halfSize += draw.state.viewport[2] == 4.0f && draw.args.vertexCount == 36 ? 1 : 0;
    }
    EXPECT_EQ(boxes, 2u);
    EXPECT_EQ(halfSize, 1u) << "the haze is drawn at half size";
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

TEST(D3D12ModelPassTest, SmokeIsGatheredAtHalfSizeThenFlamesAndStreaksAreDrawnOverThePicture)
{
    DrawingRig d;
    D3D12Texture picture = d.r.rig.committed(8, 8, 1, true);
    D3D12Texture depth = sampledDepth(d.r.rig.gpu, 8, 8);
    D3D12ModelFrame frame = frameOver(picture, &depth, nullptr);
    d.pass.drawSmokeFlamesStreaks(d.r.rig.gpu, d.state, frame);
    EXPECT_EQ(d.pass.state().smoke, "nothing to draw");

    std::vector<TrailRecord> puffs(1), ribbons(1);
    puffs[0].rows[0] = {0, 0, 10, 1};
    ribbons[0].rows[0] = {0, 0, 5, 1};
    ribbons[0].rows[1] = {1, 0, 5, 1};
    ribbons[0].rows[5][3] = 1;
    const std::array<std::array<float, 4>, 3> flame = {{{0, 0, 3, 1}, {0, 1, 0, 2}, {1, 0.5f, 0, 4}}};
    const std::array<std::array<float, 4>, 3> dark = {{{0, 0, 3, 1}, {0, 1, 0, 2}, {1, 0.5f, 0, 0}}};
    const std::array<std::array<float, 4>, 3> flames[] = {flame, dark};
    std::vector<Streak> streaks(2);
    streaks[0].colours[0] = {1, 1, 1};
    streaks[1].colours[0] = {1, 1, 1};
    streaks[1].blend = 2;
    frame.puffs = &puffs;
    frame.ribbons = &ribbons;
    frame.flames = flames;
    frame.streaks = &streaks;
    frame.hasDepth = false;
    d.pass.drawSmokeFlamesStreaks(d.r.rig.gpu, d.state, frame);
    EXPECT_EQ(d.pass.state().smoke, "no depth to march against");

    frame.hasDepth = true;
    d.run();
    d.pass.drawSmokeFlamesStreaks(d.r.rig.gpu, d.state, frame);
    const D3D12ModelPassState& s = d.pass.state();
    EXPECT_EQ(s.smoke, "");
    EXPECT_EQ(d.pass.effectCounts().puffs, 1u);
    EXPECT_EQ(d.pass.effectCounts().ribbons, 1u);
    EXPECT_EQ(d.pass.effectCounts().flames, 1u) << "the dark flame is left out";
    EXPECT_EQ(d.pass.effectCounts().streaks, 2u);
    EXPECT_EQ(s.refusedDraws, 0u) << s.lastRefusal;
    // The smoke's boxes at half size (the depth read as it is, with no copy drawn first), its
    // composite, the flame's box, then one pass of all the streaks for each of the two blend
    // modes: an instance a record, 36 corners for a box and six for a streak.
    std::vector<uint32_t> vertices, instances;
    for (const auto& draw : d.run())
        if (draw.args.vertexCount != 3 || draw.state.viewport[2] == 8.0f) {
            vertices.push_back(draw.args.vertexCount);
            instances.push_back(draw.args.instanceCount);
        }
    EXPECT_EQ(vertices, (std::vector<uint32_t>{36, 3, 36, 6, 6}));
    ASSERT_EQ(instances.size(), 5u);
    EXPECT_EQ(instances[0], 2u) << "the puff and the ribbon";
    EXPECT_EQ(instances[2], 1u);
    EXPECT_EQ(instances[3], 2u);
    EXPECT_EQ(instances[4], 2u);
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

TEST(D3D12ModelPassTest, TheTopLevelIsBuiltOnceAFrameNumberWhenAnythingIsTraced)
{
    DrawingRig d;
    D3D12Texture picture = d.r.rig.committed(8, 8, 1, true);
    D3D12ModelFrame frame = frameOver(picture, nullptr, nullptr);
    RtSceneFrame scene;
    scene.rayTracingAsked = true;
    frame.rtScene = &scene;
    frame.frameNumber = 7;
    const auto scopes = [&] { return d.pass.scopeTotals().count("models top level"); };
    d.pass.drawModels(d.r.rig.gpu, d.state, frame);
    EXPECT_EQ(scopes(), 0u) << "nothing asked";
    frame.rays.shadows = true;
    d.pass.drawModels(d.r.rig.gpu, d.state, frame);
    EXPECT_EQ(scopes(), 1u);
    EXPECT_EQ(d.pass.rays().topLevels.lastFrame(), 7u);
    // This device has no ray queries: no top level, and so no word by ray.
    EXPECT_FALSE(d.pass.rays().topLevels.ready());
    EXPECT_FALSE(d.pass.rays().topLevels.reason().empty());
    EXPECT_EQ(d.pass.state().frameBlock.mfRt, (Float4{0, 0, 0, 0}));
    const double first = d.pass.scopeTotals().at("models top level");
    d.pass.drawModels(d.r.rig.gpu, d.state, frame);
    EXPECT_EQ(d.pass.scopeTotals().at("models top level"), first) << "once a frame number";

    // A scene of the frame's own is placed again from its models each frame number; this
    // device has no ray queries, so nothing is placed.
    scene.ofPlacedModels = true;
    scene.levels.placements.resize(3);
    frame.frameNumber = 8;
    d.pass.drawModels(d.r.rig.gpu, d.state, frame);
    EXPECT_TRUE(scene.levels.placements.empty());
}

TEST(D3D12ModelPassTest, WithoutRayQueriesTheModelsTrianglesAreStagedAsTheRayTreeOnceAFrameNumber)
{
    DrawingRig d;
    QuadAhead quad;
    std::vector<PlacedModelView> placed(2, PlacedModelView{&quad.asset.view});
    placed[0].nodeRows = placed[1].nodeRows = oneNodeRows();
    D3D12Texture picture = d.r.rig.committed(8, 8, 1, true);
    D3D12ModelFrame frame = frameOver(picture, nullptr, &placed);
    frame.softwareRays = true;
    frame.frameNumber = 3;
    const auto scopes = [&] { return d.pass.scopeTotals().count("models ray tree"); };
    d.pass.drawModels(d.r.rig.gpu, d.state, frame);
    EXPECT_EQ(scopes(), 0u) << "nothing asked";
    EXPECT_FALSE(d.pass.rays().softTreeStaged);

    frame.rays.occlusion = true;
    d.pass.drawModels(d.r.rig.gpu, d.state, frame);
    const D3D12ModelRays& rays = d.pass.rays();
    EXPECT_EQ(scopes(), 1u);
    EXPECT_TRUE(rays.topLevels.ready()) << rays.topLevels.reason();
    EXPECT_EQ(rays.topLevels.lastFrame(), 3u);
    EXPECT_TRUE(rays.softTreeStaged);
    EXPECT_EQ(rays.softTriangles, 4u); // two quads of two
    SoftRayTree tree;
    ASSERT_EQ(addPlacedModels(tree, placed, kModelSlots), 4u);
    EXPECT_EQ(rays.softTree.width, uint32_t(tree.pack().size())); // a row a float4
    const double first = d.pass.scopeTotals().at("models ray tree");
    d.pass.drawModels(d.r.rig.gpu, d.state, frame);
    EXPECT_EQ(d.pass.scopeTotals().at("models ray tree"), first) << "once a frame number";

    // With nothing asked again the tree is let go and the slot stays empty.
    frame.rays.occlusion = false;
    frame.frameNumber = 4;
    d.pass.drawModels(d.r.rig.gpu, d.state, frame);
    EXPECT_FALSE(d.pass.rays().softTreeStaged);
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

TEST(D3D12ModelPassTest, AnInsetClearsItsDepthOnlyWhereItsViewportAndScissorMeet)
{
    const struct {
        std::array<float, 4> viewport;
        std::array<int32_t, 4> scissor;
        std::array<int32_t, 4> area;
    } cases[] = {
        {{4, 0, 4, 8}, {0, 0, 0, 0}, {4, 0, 8, 8}},  // no scissor: the viewport
        {{0, 0, 16, 8}, {5, 1, 7, 6}, {5, 1, 7, 6}}, // the inset's rectangle inside a whole-picture viewport
        {{4, 0, 4, 8}, {0, 2, 6, 20}, {4, 2, 6, 8}},
        {{4, 0, 4, 8}, {10, 0, 12, 8}, {10, 0, 10, 8}}, // apart: nothing cleared
    };
    for (const auto& c : cases) {
        D3D12ModelFrame frame;
        frame.viewport = c.viewport;
        frame.scissor = c.scissor;
        EXPECT_EQ(insetDepthArea(frame), c.area) << c.scissor[0] << "," << c.scissor[1];
    }
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

TEST(D3D12ModelPassTest, TheLightAtEachPixelIsFillingWhileItsDenoisedFramesInARowAreFewerThanItsHistoryWants)
{
    std::string text = "unchanged";
    EXPECT_FALSE(lightFilling(false, true, 3, 30, &text)) << "off";
    EXPECT_FALSE(lightFilling(true, false, 3, 30, &text)) << "not denoised this frame";
    EXPECT_FALSE(lightFilling(true, true, 30, 30, &text)) << "full";
    EXPECT_EQ(text, "unchanged");
    EXPECT_TRUE(lightFilling(true, true, 3, 30, nullptr));
    EXPECT_TRUE(lightFilling(true, true, 3, 30, &text));
    EXPECT_EQ(text, "the light at each pixel by ray is filling: 3 of 30 frames kept");
    const D3D12ModelPass pass;
    EXPECT_FALSE(pass.lightFillingText(&text)) << "a pass that never lit a pixel by ray";
}

TEST(D3D12ModelPassTest, TheOcclusionKeepsAPicturesPixelsAndClearsForANewRectangleOfALaterPicture)
{
    DrawingRig d;
    OwnedModelAsset asset(5, 6);
    const std::vector<ModelMaterialView> materials = {{true, false, false}};
    const std::vector<ModelPrimitiveView> primitives = {{0, 3, 0, -1, false, 0}};
    asset.view.primitives = primitives;
    asset.view.materials = materials;
    std::vector<PlacedModelView> placed(1, PlacedModelView{&asset.view});
    D3D12Texture picture = d.r.rig.committed(1281, 4, 1, true);
    D3D12Texture depth = sampledDepth(d.r.rig.gpu, 1281, 4);
    D3D12ModelFrame frame = frameOver(picture, &depth, &placed);
    frame.hasDepth = true;
    frame.viewport = {0, 0, 1281, 4};
    frame.scissor = {1, 0, 1281, 4};
    placed[0].nodeRows = oneNodeRows();
    ModelLighting look;
    look.occlusionA = true;
    look.occlusionB = true;
    frame.look = &look;
    const auto drawAt = [&](uint64_t pictureKey, std::array<int32_t, 4> scissor) {
        frame.pictureKey = pictureKey;
        frame.scissor = scissor;
        d.pass.drawModels(d.r.rig.gpu, d.state, frame);
        d.run();
    };

    // An odd width at half size: 641 columns, and the rectangle 1..1280 becomes 0..640.
    drawAt(5, {1, 0, 1280, 4});
    const ModelOcclusion& o = d.pass.occlusion();
    EXPECT_EQ(o.raw[1].width, 641u);
    EXPECT_EQ(o.raw[1].height, 2u);
    EXPECT_EQ(o.regions[1].rect, (std::array<int32_t, 4>{0, 0, 640, 2}));
    EXPECT_EQ(o.regionNote, "picture 5, the half: new");
    EXPECT_EQ(o.clears, 1u);
    EXPECT_EQ(o.raw[1].texture.format, DXGI_FORMAT_R32G32B32A32_FLOAT) << "each texel with its depth";
    // Marked, the models' shading blurs the raw texels itself: no blurred texture is made.
    EXPECT_TRUE(o.blurInShading);
    EXPECT_EQ(o.blurred.texture.resource, nullptr);
    EXPECT_EQ(d.pass.state().frameBlock.mfAo[3], 31.0f)
        << "both kinds, the occlusion present, blurred in the shading from the half-size texels";
    EXPECT_EQ(d.pass.state().world.screen, "occlusion (GTAO, at half the size) and contact shadows over 1279x4, only "
                                           "where the models' pixels read it, blurred as they are shaded");
    // The depth pass marked the models' pixels at the depth's size.
    EXPECT_TRUE(o.marked);
    EXPECT_EQ(o.mask.texture.format, DXGI_FORMAT_R8_UNORM);
    EXPECT_EQ(o.mask.width, frame.depth->width);
    EXPECT_EQ(d.pass.scopeTotals().count("models occlusion"), 1u);
    EXPECT_EQ(d.pass.scopeTotals().count("models occlusion blur"), 0u);
    // A single-sampled depth is read as the depth pass left it: no copy of it is drawn.
    EXPECT_EQ(d.pass.scopeTotals().count("models depth resolve"), 0u);
    EXPECT_EQ(o.screenDepth.texture.resource, nullptr);

    // A second view of the same picture in another rectangle keeps what is there; so does
    // the next picture in the rectangle last written.
    drawAt(5, {0, 0, 641, 4});
    drawAt(6, {0, 0, 641, 4});
    EXPECT_EQ(o.clears, 1u);
    // A new rectangle in a later picture clears.
    drawAt(7, {2, 0, 1281, 4});
    EXPECT_EQ(o.clears, 2u);
    EXPECT_EQ(o.regionNote, "picture 7, the half: 1,0..641,2 to be written, 0,0..321,2 written 1 picture(s) before");

    // debug.ao_resolution "full": the whole-size target.
    frame.occlusionHalfAsked = false;
    drawAt(8, {0, 0, 1281, 4});
    EXPECT_EQ(o.raw[0].width, 1281u);
    EXPECT_EQ(o.regionNote, "picture 8, the whole: new");
    EXPECT_EQ(d.pass.state().world.screen,
              "occlusion (GTAO) and contact shadows over 1281x4, only where the models' pixels read it, blurred as "
              "they are shaded");
    EXPECT_EQ(d.pass.state().frameBlock.mfAo[3], 15.0f) << "blurred in the shading from the whole-size texels";
    EXPECT_EQ(d.pass.state().refusedDraws, 0u) << d.pass.state().lastRefusal;

    // Not wanted: nothing drawn, the texture slot empty.
    look.occlusionA = look.occlusionB = false;
    drawAt(9, {0, 0, 1281, 4});
    EXPECT_EQ(o.clears, 3u);
    EXPECT_EQ(d.pass.state().world.screen, "off");
    d.state.targets[0] = nullptr;
    d.state.depthTarget = nullptr;
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

// The ray programs made as the rig's compute program (compute entries) or its pixel one.
void makeRayPrograms(DrawingRig& d)
{
    d.pass.programs().createRayQueryPrograms(
        [&](const ModelProgramRow& row, const char*, bool, const D3D12Program*& out, bool& refusedByList) {
            refusedByList = false;
            out = row.entry[0] == 'c' ? d.r.compute : d.r.pixel;
            return std::string();
        },
        true, MicromapAsk{});
}

TEST(D3D12ModelPassTest, TheDepthCheckRunsOnceAskedAndKeepsWhyItCouldNot)
{
    DrawingRig d;
    D3D12ModelFrame frame;
    frame.viewport = {0, 0, 8, 8};
    frame.scissor = {0, 0, 8, 8};
    D3D12Texture picture = d.r.rig.committed(8, 8, 1, true);
    frame.picture = &picture;
    d.pass.drawModels(d.r.rig.gpu, d.state, frame);
    EXPECT_EQ(d.pass.scopeTotals().count("models depth check"), 0u) << "not asked";

    RayDepthCheck& check = d.pass.depthCheck(RtCheckTarget::Models);
    const auto ask = [&] {
        check.asked = true;
        d.pass.drawModels(d.r.rig.gpu, d.state, frame);
        d.run();
        EXPECT_FALSE(check.asked) << "cleared when it ran";
        return check.reason;
    };
    EXPECT_EQ(ask(), "no program for it: not made");
    makeRayPrograms(d);
    ASSERT_NE(d.pass.programs().ray("csModelRtDepth"), nullptr);
    EXPECT_EQ(ask(), "the scene's depth is not readable");
    D3D12Texture depth = sampledDepth(d.r.rig.gpu, 8, 8);
    frame.depth = &depth;
    frame.hasDepth = true;
    EXPECT_EQ(ask(), "no scene to build the top level from");
    RtSceneFrame scene;
    frame.rtScene = &scene;
    EXPECT_EQ(ask(), "the device has no inline ray queries (DXR tier 1.1)") << "the top level's own reason";
    EXPECT_FALSE(check.pending);
    EXPECT_EQ(d.pass.scopeTotals().count("models depth check"), 1u);
}

TEST(D3D12ModelPassTest, TheDepthChecksCountsAreReadOnceTheGpuPassedThem)
{
    D3D12GpuRig rig(true);
    RayDepthCheck check;
    std::array<uint32_t, 16> counts{};
    EXPECT_FALSE(readRtDepthCounts(check, 100, counts)) << "nothing pending";
    std::string error;
    check.readback = rig.gpu.createReadbackBuffer(64, &error);
    ASSERT_TRUE(check.readback.resource) << error;
    void* mapped = nullptr;
    ASSERT_EQ(check.readback.resource->Map(0, nullptr, &mapped), S_OK);
    for (uint32_t i = 0; i < 16; ++i)
        static_cast<uint32_t*>(mapped)[i] = i * 3;
    check.readback.resource->Unmap(0, nullptr);
    check.pending = true;
    check.fence = 5;
    EXPECT_FALSE(readRtDepthCounts(check, 4, counts)) << "the GPU has not passed it";
    EXPECT_TRUE(check.pending);
    ASSERT_TRUE(readRtDepthCounts(check, 5, counts));
    EXPECT_FALSE(check.pending);
    EXPECT_EQ(counts[0], 0u);
    EXPECT_EQ(counts[15], 45u);
    EXPECT_FALSE(readRtDepthCounts(check, 6, counts)) << "read once";
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

TEST(D3D12ModelPassTest, ProbesAreTracedForTheFirst127ModelsOrTheModelsShadeByTheSky)
{
    DrawingRig d;
    D3D12ModelFrame frame;
    frame.viewport = {0, 0, 8, 8};
    d.pass.drawModels(d.r.rig.gpu, d.state, frame); // points the pass at the device
    ModelFrame& block = d.pass.state().frameBlock;

    // Not asked, or no program: nothing at all.
    block.mfRt10[0] = 1.0f;
    d.pass.drawGlobalIllumination(frame);
    EXPECT_EQ(block.mfRt10[0], 1.0f);
    EXPECT_FALSE(d.pass.giProbes().buffer.resource) << "no csGiProbes";
    makeRayPrograms(d);
    block.mfRt10[0] = 0.0f;
    d.pass.drawGlobalIllumination(frame);
    EXPECT_FALSE(d.pass.giProbes().buffer.resource) << "mfRt10.x not above 0";

    // No model draws: the buffer and its slices are made, but the models go without.
    block.mfRt10[0] = 1.0f;
    d.pass.drawGlobalIllumination(frame);
    const ModelGiProbes& gi = d.pass.giProbes();
    ASSERT_TRUE(gi.buffer.resource);
    EXPECT_EQ(gi.buffer.byteSize, 150368u) << "127 slices of 74 float4";
    for (size_t i : {0, 126})
        EXPECT_NE(d.pass.state().slots.probes[i].shaderViewSlot, 0u) << i;
    EXPECT_EQ(block.mfRt10[0], 0.0f);
    EXPECT_EQ(d.pass.state().slots.giLevel, 0u);

    // 130 draws: the first 127 get probes, eight groups each.
    std::vector<PlacedModelView> placed(130);
    frame.placedModels = &placed;
    block.mfRt10[0] = 1.0f;
    const uint64_t before = d.state.dispatches;
    d.pass.drawGlobalIllumination(frame);
    EXPECT_EQ(d.state.dispatches, before + 1) << d.state.failure;
    EXPECT_EQ(gi.boxes.width, 254u) << "two float4 an instance";
    EXPECT_EQ(block.mfRt10[0], 1.0f);
    EXPECT_EQ(d.pass.state().slots.giLevel, 1u);
    EXPECT_EQ(gi.frames, 1u);
    EXPECT_EQ(d.state.unordered[0], nullptr);
    EXPECT_EQ(d.state.textures[125], nullptr);
    d.pass.beginScope(nullptr);
    EXPECT_EQ(d.pass.scopeTotals().count("models global illumination"), 1u);
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

TEST(D3D12ModelPassTest, TheRadianceCacheIsReadiedEachRunWithItsReason)
{
    DrawingRig d;
    D3D12ModelFrame frame;
    frame.viewport = {0, 0, 8, 8};
    d.pass.drawModels(d.r.rig.gpu, d.state, frame);
    EXPECT_FALSE(d.pass.radianceCache().on());
    EXPECT_EQ(d.pass.radianceCache().reason(), "no light at each pixel this frame");

    makeRayPrograms(d);
    frame.rays.gi = true;
    d.pass.drawModels(d.r.rig.gpu, d.state, frame);
    // These programs bind the cache's lists by register: the device's 64-bit atomics on
    // what the heap names are not asked.
    EXPECT_EQ(d.pass.radianceCache().reason(), "");
    EXPECT_EQ(d.pass.state().frameBlock.mfSharc0[3], 2097152.0f) << "usable";
    EXPECT_EQ(d.pass.state().frameBlock.mfCache[0], 1.7320508f);
    frame.cache.on = false;
    d.pass.drawModels(d.r.rig.gpu, d.state, frame);
    EXPECT_EQ(d.pass.radianceCache().reason(), "debug.rt_cache off");
    d.pass.drawLightCache(frame, 8, 8);
    EXPECT_EQ(d.pass.scopeTotals().count("models light cache"), 0u) << "nothing while the cache is off";
    d.pass.drawPathCache(frame, 8, 8);
    EXPECT_EQ(d.pass.scopeTotals().count("models path cache"), 0u);
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

TEST(D3D12ModelPassTest, EachModelsNodeMatricesAreStagedAndTheFrameBeforesWithTheMotion)
{
    PassRig rig;
    rig.startPrograms();
    rig.place(3);
    std::vector<float> twoNodes(56, 0.5f), before(56, 0.25f);
    rig.placed[0].nodeRows = twoNodes;
    rig.placed[1].nodeRows = oneNodeRows(); // none of the frame before: the same again
    rig.placed[0].previousNodeRows = before;
    rig.placed[0].previous.valid = true;
    rig.frame.motionVectors = true;
    rig.pass.drawModels(rig.device.gpu, rig.device.state, rig.frame);
    const ModelSlotRecords& slots = rig.pass.state().slots;
    EXPECT_TRUE(slots.nodesReady[0]);
    EXPECT_TRUE(slots.nodesReady[1]);
    EXPECT_FALSE(slots.nodesReady[2]) << "it lends no node matrices";
    EXPECT_EQ(slots.stagedNodes[0].width, 14u) << "seven rows a node";
    EXPECT_EQ(slots.stagedNodes[1].width, 7u);
    EXPECT_TRUE(slots.previousReady[0]);
    EXPECT_TRUE(slots.previousReady[1]);
    EXPECT_EQ(slots.previousNodes[0].width, 14u);
    const std::vector<std::string>& problems = rig.pass.notes().texts();
    EXPECT_NE(std::find(problems.begin(), problems.end(), "the device would not give an instance its node buffer"),
              problems.end());
    EXPECT_TRUE(rig.pass.state().drawn[0]);
    EXPECT_FALSE(rig.pass.state().drawn[2]);

    // Without the motion the frame before's are not staged; every frame starts afresh.
    rig.frame.motionVectors = false;
    rig.placed[1].nodeRows = {};
    rig.pass.drawModels(rig.device.gpu, rig.device.state, rig.frame);
    EXPECT_FALSE(slots.previousReady[0]);
    EXPECT_FALSE(slots.nodesReady[1]);
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

TEST(D3D12ModelPassTest, EachWorldRunNumbersTheFramesLampsForTheNextFrame)
{
    DrawingRig d;
    D3D12ModelFrame frame;
    frame.viewport = {0, 0, 8, 8};
    std::vector<GridLamp> lamps(3);
    lamps[0].reach = 4.0f;
    lamps[1].reach = 0.0f; // dark: not numbered
    lamps[2].reach = 2.0f;
    lamps[2].position = {1, 2, 3};
    frame.lamps = lamps;
    frame.lampShadows = LampShadowMode::Rtxdi;
    d.pass.drawModels(d.r.rig.gpu, d.state, frame);
    const FrameLightRing& ring = d.pass.frameLights().ring;
    ASSERT_EQ(ring.keys().size(), 2u);
    EXPECT_EQ(ring.keys()[1], (FrameLightKey{1, 2, 3, 2}));
    EXPECT_EQ(ring.inForce(), LampShadowMode::None) << "no rays this frame";
    EXPECT_EQ(d.pass.state().lamps, "none");
    EXPECT_FALSE(ring.lightsStaged());
    EXPECT_EQ(d.state.textures[70], nullptr);
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

TEST(D3D12ModelPassTest, TheLightingTextSaysHowTheModelsAreLitAndWhatTheGridHolds)
{
    PassRig rig;
    rig.startPrograms();
    rig.place(1);
    ModelLighting look;
    look.pointLights.resize(2);
    rig.frame.look = &look;
    std::vector<GridLamp> lamps(2);
    lamps[0].reach = 5.0f;
    lamps[1].reach = 5.0f;
    lamps[1].position = {40, 0, 0};
    rig.frame.lamps = lamps;
    rig.frame.lampsWanted = true;
    rig.frame.metresPerUnit = 1.0f;
    rig.pass.drawModels(rig.device.gpu, rig.device.state, rig.frame);
    EXPECT_EQ(rig.pass.state().world.light,
              "the studio, because this frame has no linear world with an atmosphere to light by; 2 point lights "
              "(every one drawn through the lights' grid), the occlusion's reach 0.5 m; the grid 41x9 cells of 1 "
              "units, 120 with lamps, 1.0 lamps a list there on average, 1 at most");

    // Lamps not wanted: the grid is not in use and says nothing.
    rig.frame.lampsWanted = false;
    rig.pass.drawModels(rig.device.gpu, rig.device.state, rig.frame);
    EXPECT_EQ(rig.pass.state().world.light,
              "the studio, because this frame has no linear world with an atmosphere to light by; 2 point lights "
              "(none drawn: no call is shaded by them), the occlusion's reach 0.5 m");
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

TEST(D3D12ModelPassTest, EachWorldRunStartsTheRayFrameWithTheDenoisersWordsAndNoHistoryWhenNothingKeepsOne)
{
    DrawingRig d;
    D3D12Texture picture = d.r.rig.committed(8, 8, 1, true);
    D3D12ModelFrame frame = frameOver(picture, nullptr, nullptr);
    frame.frameNumber = 1;
    d.pass.drawModels(d.r.rig.gpu, d.state, frame);
    const ModelFrame& block = d.pass.state().frameBlock;
    EXPECT_EQ(block.mfNrd[0], 3.0f);
    EXPECT_EQ(block.mfNrd[1], 0.1f);
    EXPECT_EQ(block.mfNrd[2], 20.0f);
    const float first = block.mfNrd[3];
    EXPECT_EQ(block.mfRt10[3], 0.0f) << "the light at each pixel needs its ray programs";
    EXPECT_EQ(block.mfPrevOn[0], 0.0f);
    EXPECT_GE(block.mfPrevOn[2], 8.0f);
    EXPECT_LE(block.mfPrevOn[2], 63.0f);
    frame.frameNumber = 2;
    d.pass.drawModels(d.r.rig.gpu, d.state, frame);
    EXPECT_EQ(block.mfNrd[3], first + 1) << "the noise frame moves on each run";
    EXPECT_FALSE(d.pass.rays().history.valid()) << "neither the path tracer nor the light at each pixel keeps one";
    EXPECT_EQ(d.pass.rays().history.pingPong(), 0u);
    EXPECT_EQ(d.pass.rays().history.age(), 0u);
}

TEST(D3D12ModelPassTest, EachWorldRunGatesThePathTracerOnTheOptionsAndTheDevice)
{
    DrawingRig d;
    D3D12Texture picture = d.r.rig.committed(8, 8, 1, true);
    D3D12ModelFrame frame = frameOver(picture, nullptr, nullptr);
    struct Case {
        bool asked, inForce, notAdvanced;
        const char* reason;
    };
    const Case cases[] = {
        {false, false, false, "off (renderer.path_tracing)"},
        {true, false, true, "asked, and this mode never draws it: it is the advanced mode's"},
        {true, false, false, "held off by the ray-tracing switch (renderer.ray_tracing off)"},
        {true, true, false, "the backend traces no rays: it takes Direct3D 12, DXIL and inline ray queries (DXR 1.1)"},
    };
    for (const Case& c : cases) {
        RendererOptions options;
        options.pathTracingAsked = c.asked;
        options.pathTracing = c.inForce;
        options.pathTracingNotAdvanced = c.notAdvanced;
        frame.path = pathSettingsOf(options);
        d.pass.drawModels(d.r.rig.gpu, d.state, frame);
        EXPECT_EQ(d.pass.pathGate().reason(), c.reason);
        EXPECT_FALSE(d.pass.state().world.pathShaded);
    }
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

TEST(D3D12ModelPassTest, ThePathTargetsAreMadeAtThePathSizeAndGivenToTheSurfacesPass)
{
    DrawingRig d;
    D3D12Texture picture = d.r.rig.committed(8, 8, 1, true);
    D3D12ModelFrame frame = frameOver(picture, nullptr, nullptr);
    frame.viewport = {0, 0, 6, 4};
    d.pass.drawModels(d.r.rig.gpu, d.state, frame);
    ASSERT_TRUE(d.pass.ensurePathTargets(frame));
    const ModelPathTargets& t = d.pass.pathTargets();
    const ModelHistorySlot& now = t.history[d.pass.rays().history.pingPong()];
    for (const D3D12KeptTarget* target : {&t.gbufferA, &t.gbufferB, &now.viewDepth, &now.motion, &now.normal, &now.air,
                                          &t.light, &t.hit, &t.firstLight})
        EXPECT_EQ(std::make_pair(target->texture.width, target->texture.height), std::make_pair(6u, 4u));
    EXPECT_EQ(now.motion.texture.format, DXGI_FORMAT_R16G16B16A16_FLOAT);
    EXPECT_TRUE(now.motion.unordered);
    EXPECT_FALSE(t.gbufferA.unordered);
    EXPECT_EQ(t.history[1 - d.pass.rays().history.pingPong()].viewDepth.texture.resource, nullptr)
        << "the other slot is the frame before's";
    EXPECT_EQ(d.state.directTarget, &picture);
    EXPECT_EQ(d.state.directSet[0], &t.gbufferA.texture);
    EXPECT_EQ(d.state.directSet[3], &now.motion.texture);

    // A path size of nothing is refused: noted, and the gate's reason says so.
    frame.viewport = {0, 0, 0, 4};
    EXPECT_FALSE(d.pass.ensurePathTargets(frame));
    EXPECT_EQ(d.pass.pathGate().reason(), "the device would not give it its targets");
    const std::vector<std::string>& problems = d.pass.notes().texts();
    EXPECT_NE(std::find(problems.begin(), problems.end(), "the device would not give the path tracer its targets"),
              problems.end());
}

// The dump writes the pass's textures once its world drew, a line each in the dump's order;
// the roles it keeps nothing for yet are listed as none.
TEST(D3D12ModelPassTest, TheDumpWritesThePassesTexturesOnceItsWorldDrew)
{
    PassRig rig;
    TempFolder folder("d3d12_model_dump");
    EXPECT_EQ(rig.pass.dumpTextures(rig.device.gpu, folder.root().string()), "the model pass has not drawn\n");
    rig.startPrograms();
    rig.place(1);
    rig.pass.drawModels(rig.device.gpu, rig.device.state, rig.frame);
    ASSERT_TRUE(rig.pass.state().world.drew) << rig.pass.state().world.reason;
    const std::string listing = rig.pass.dumpTextures(rig.device.gpu, folder.root().string());
    EXPECT_EQ(listing.rfind("  env_f0 ", 0), 0u) << listing;
    for (const char* line :
         {"\n  spec_l5_f5 ", "\n  sh ", "\n  dfg ", "\n  giIn: none\n", "\n  ptA: none\n", "\n  haze: none\n"})
        EXPECT_NE(listing.find(line), std::string::npos) << line << "\n" << listing;
    EXPECT_TRUE(std::filesystem::exists(folder.root() / "env_f5.bin"));
    EXPECT_TRUE(std::filesystem::exists(folder.root() / "dfg.bin"));
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

TEST(D3D12ModelPassTest, TheShadingCensusWantsLampsForAnyLitPartAndOcclusionOnlyForTheFirstClass)
{
    DrawingRig d;
    OwnedModelAsset asset(5, 6);
    std::vector<ModelMaterialView> materials = {{true, false, false}};
    const std::vector<ModelPrimitiveView> primitives = {{0, 3, 0, -1, false, 0}};
    asset.view.primitives = primitives;
    asset.view.materials = materials;
    std::vector<PlacedModelView> placed(1, PlacedModelView{&asset.view});
    placed[0].nodeRows = oneNodeRows();
    D3D12Texture picture = d.r.rig.committed(8, 8, 1, true);
    D3D12Texture depth = sampledDepth(d.r.rig.gpu, 8, 8);
    D3D12ModelFrame frame = frameOver(picture, &depth, &placed);
    frame.hasDepth = true;
    ModelLighting look;
    look.occlusionA = true;
    frame.look = &look;
    struct Case {
        uint8_t litClass;
        bool skipLit;
        std::array<uint32_t, 2> parts;
        bool occlusion, lamps, shaded;
    };
    const Case cases[] = {
        {0, false, {1, 0}, true, true, true},
        {1, false, {0, 1}, false, true, false}, // a second-class part: lamps, but no occlusion
        {0, true, {0, 0}, false, false, false}, // left out of the lit calls
    };
    for (const Case& c : cases) {
        materials[0].litClass = c.litClass;
        materials[0].skipLit = c.skipLit;
        asset.view.materials = materials;
        d.pass.drawModels(d.r.rig.gpu, d.state, frame);
        d.run();
        const D3D12ModelPassState& s = d.pass.state();
        EXPECT_EQ(s.census.calls, c.parts) << int(c.litClass) << c.skipLit;
        EXPECT_EQ(s.lookFlags[1], c.occlusion) << int(c.litClass) << c.skipLit;
        EXPECT_EQ(s.lampsWanted, c.lamps) << int(c.litClass) << c.skipLit;
        EXPECT_EQ(s.anyShaded, c.shaded) << int(c.litClass) << c.skipLit;
    }
    // The frame asking for lamps wants them, and counts as shaded, whatever the parts.
    frame.lampsWanted = true;
    d.pass.drawModels(d.r.rig.gpu, d.state, frame);
    d.run();
    EXPECT_TRUE(d.pass.state().lampsWanted);
    EXPECT_TRUE(d.pass.state().anyShaded);
}

} // namespace
} // namespace qv::test
