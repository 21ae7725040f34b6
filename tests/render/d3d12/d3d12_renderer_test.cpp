#include "d3d12_renderer_rig.h"
#include "temp_folder.h"

#include "console/gpu.h"
#include "platform/gfx/d3d12_device.h"
#include "platform/gfx/d3d12_executor.h"
#include "platform/gfx/d3d12_queue.h"
#include "platform/gfx/vk/vulkan_d3d12_executor.h"
#include "platform/gfx/vk/vulkan_raster_threads.h"
#include "render/capture/scene_capture.h"
#include "render/d3d12/device/d3d12_resource_state.h"
#include "render/frame_input.h"
#include "world/stage/stage_frame.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

namespace qv::test {
namespace {

using D3D12RendererTest = D3D12RendererRig;

TEST_F(D3D12RendererTest, BeforeItStartsItHasNoWindowDeviceOrSwapChain)
{
    {
        auto renderer = make();
        EXPECT_STREQ(renderer->name(), "d3d12");
        EXPECT_TRUE(renderer->drawsScene());
        D3D12Renderer::Impl& impl = renderer->impl();
        EXPECT_FALSE(D3D12HubProbe::surface(impl));
        EXPECT_EQ(D3D12HubProbe::gpu(impl).device(), nullptr);
        EXPECT_EQ(D3D12HubProbe::chain(impl).swapChain(), nullptr);
        EXPECT_EQ(D3D12HubProbe::chain(impl).state().refreshRate, 0) << "not read before the start";
        EXPECT_EQ(D3D12HubProbe::consoleWords(impl).words(), std::vector<uint16_t>(size_t(1024) * 512, 0))
            << "1 MiB of zeros";
        StageFrame stage;
        EXPECT_FALSE(renderer->resolvedStage(stage));
        void* out = nullptr;
        EXPECT_FALSE(renderer->nativeHandle("device", &out));
        // A present with nothing started draws and presents nothing.
        renderer->present(PresentAsk{});
        EXPECT_EQ(D3D12HubProbe::chain(impl).presents(), 0u);
    }
    EXPECT_EQ(deviceTally->made(), 0u) << "construction touches no Direct3D object";
}

TEST_F(D3D12RendererTest, StartingWithoutAWindowOrBelowTheFloorFailsWithItsSentence)
{
    auto renderer = make();
    std::string reason;
    EXPECT_FALSE(renderer->start(nullptr, reason));
    EXPECT_EQ(reason, "needs a window");

    gfx::D3d12Config floorless;
    floorless.enhancedBarriers = false;
    auto below = make({}, floorless);
    EXPECT_EQ(start(*below, false), "error: below the floor (docs/D3D12.md 3), without: enhanced barriers;");
    EXPECT_FALSE(D3D12HubProbe::surface(below->impl()))
        << "the surface window is destroyed so that a later start begins clean";
    EXPECT_EQ(D3D12HubProbe::chain(below->impl()).swapChain(), nullptr);
}

TEST_F(D3D12RendererTest, StartStopStartDestroyReleasesEveryReference)
{
    {
        auto renderer = make();
        D3D12Renderer::Impl& impl = renderer->impl();
        start(*renderer);
        ASSERT_NE(D3D12HubProbe::gpu(impl).device(), nullptr);
        EXPECT_TRUE(D3D12HubProbe::surface(impl));
        ASSERT_NE(D3D12HubProbe::chain(impl).swapChain(), nullptr);
        EXPECT_EQ(D3D12HubProbe::chain(impl).buffers().count(), 2u)
            << "the blocking chain unless the modern world asks";
        EXPECT_EQ(D3D12HubProbe::programs(impl).programCount(), D3D12ProgramSet::startCount);
        EXPECT_NE(D3D12HubProbe::pipelines(impl).rootSignature(), nullptr);
        void* device = nullptr;
        void* queue = nullptr;
        EXPECT_TRUE(renderer->nativeHandle("device", &device));
        EXPECT_TRUE(renderer->nativeHandle("queue", &queue));
        EXPECT_EQ(device, D3D12HubProbe::gpu(impl).device());
        EXPECT_EQ(queue, D3D12HubProbe::gpu(impl).queue());
        EXPECT_FALSE(renderer->nativeHandle("adapter", &device));
        EXPECT_FALSE(renderer->nativeHandle(nullptr, &device));
        renderer->present(PresentAsk{});
        const int64_t deviceLive = deviceTally->live();
        const int64_t factoryLive = factoryTally->live();

        renderer->stop();
        EXPECT_FALSE(D3D12HubProbe::surface(impl));
        EXPECT_EQ(D3D12HubProbe::chain(impl).swapChain(), nullptr);
        EXPECT_EQ(D3D12HubProbe::chain(impl).buffers().buffer(0).resource.Get(), nullptr);
        EXPECT_LT(factoryTally->live(), factoryLive) << "the swap chain is gone";
        EXPECT_NE(D3D12HubProbe::gpu(impl).device(), nullptr) << "the device layer stays until the renderer goes";

        start(*renderer);
        EXPECT_NE(D3D12HubProbe::chain(impl).swapChain(), nullptr);
        EXPECT_EQ(D3D12HubProbe::programs(impl).programCount(), D3D12ProgramSet::startCount)
            << "programs are made once";
        renderer->present(PresentAsk{});
        EXPECT_EQ(deviceTally->live(), deviceLive) << "a second start makes no more than the first";
        EXPECT_EQ(factoryTally->live(), factoryLive);
    }
    EXPECT_EQ(deviceTally->live(), 0);
    EXPECT_EQ(factoryTally->live(), 0);
}

TEST_F(D3D12RendererTest, DestroyingARendererWithItsFrameResourcesInFlightReleasesEveryReference)
{
    {
        auto renderer = make();
        D3D12Renderer::Impl& impl = renderer->impl();
        start(*renderer);
        std::string error;
        ASSERT_TRUE(impl.ensureTarget(TargetSize{320, 240}, &error)) << error;
        ASSERT_TRUE(impl.ensureTargetAt(0, TargetSize{320, 240}, &error)) << error;
        const int32_t rect[4] = {0, 0, 64, 64};
        ASSERT_NE(impl.mirrorRectCopy(rect), nullptr);
        ASSERT_TRUE(D3D12HubProbe::exposureMeter(impl).ensureExposureMeter(D3D12HubProbe::gpu(impl)));
        const uint32_t pixels[4] = {1, 2, 3, 4};
        EXPECT_EQ(impl.addImage(pixels, 2, 2), 1);
        impl.returnImageTextures();
        EXPECT_GT(D3D12HubProbe::gpu(impl).texturePool().bytes(), 0u);
        // The work stays recorded and unsubmitted when the renderer goes.
        EXPECT_TRUE(D3D12HubProbe::gpu(impl).listOpen());
    }
    EXPECT_EQ(deviceTally->live(), 0);
    EXPECT_EQ(factoryTally->live(), 0);
}

TEST_F(D3D12RendererTest, AFrameIsSubmittedThenPresentedAndTheChainKindFollowsTheAsk)
{
    auto renderer = make();
    D3D12Renderer::Impl& impl = renderer->impl();
    start(*renderer);
    const uint64_t signalledBefore = D3D12HubProbe::gpu(impl).lastSignaled();

    renderer->show();
    renderer->present(PresentAsk{});
    EXPECT_EQ(D3D12HubProbe::chain(impl).swapChain()->presents(), 1u);
    EXPECT_EQ(D3D12HubProbe::gpu(impl).lastSignaled(), signalledBefore + 1)
        << "one submission a frame, before its present";
    EXPECT_FALSE(D3D12HubProbe::gpu(impl).listOpen());
    EXPECT_EQ(D3D12HubProbe::chain(impl).swapChain()->currentBackBufferIndex(), 1u);
    // The scan-out drew the display's area of the video-memory mirror, where nothing has
    // been drawn yet, over the whole window; the device draws it while the host goes on, so
    // the window shows it at the next present.
    EXPECT_EQ(D3D12HubProbe::scanOutDraws(impl), 1u);
    EXPECT_EQ(D3D12HubProbe::shownRect(impl), (DisplayFit::Rect{0, 0, 320, 240}));
    const plat::FakeWindow* surface = &window;
    EXPECT_EQ(surface->presents, 0u);
    renderer->present(PresentAsk{});
    EXPECT_EQ(surface->presents, 1u);
    ASSERT_EQ(surface->shownPicture.width(), 320);
    ASSERT_EQ(surface->shownPicture.height(), 240);
    EXPECT_EQ(surface->shownPicture.pixel(0, 0) & 0xFFFFFFu, 0u);
    EXPECT_EQ(surface->shownPicture.pixel(319, 239) & 0xFFFFFFu, 0u);

    // Hiding between a prerender and a present drops the drawn frame: the present draws anew.
    EXPECT_TRUE(renderer->prerender(PresentAsk{}));
    EXPECT_TRUE(D3D12HubProbe::frameDrawn(impl));
    renderer->hide();
    EXPECT_FALSE(D3D12HubProbe::frameDrawn(impl));
    renderer->present(PresentAsk{});
    EXPECT_EQ(D3D12HubProbe::chain(impl).swapChain()->presents(), 3u);

    // The modern world asks for the paced chain at the next frame's end, once.
    renderer->setModernWorld(true);
    EXPECT_EQ(D3D12HubProbe::chain(impl).state().mode, 0);
    renderer->present(PresentAsk{});
    EXPECT_EQ(D3D12HubProbe::chain(impl).state().mode, PresentState::kPaced);
    EXPECT_EQ(D3D12HubProbe::chain(impl).buffers().count(), 3u);
    EXPECT_NE(D3D12HubProbe::chain(impl).state().waitable, nullptr);
    EXPECT_EQ(D3D12HubProbe::chain(impl).swapChain()->presents(), 1u) << "the new chain presented the frame";
    renderer->setModernWorld(true);
    renderer->present(PresentAsk{});
    EXPECT_EQ(D3D12HubProbe::chain(impl).state().remakes, 1u) << "the same kind twice remakes nothing";
    renderer->setModernWorld(false);
    renderer->present(PresentAsk{});
    EXPECT_EQ(D3D12HubProbe::chain(impl).state().mode, 0);
    EXPECT_EQ(D3D12HubProbe::chain(impl).buffers().count(), 2u);
    EXPECT_EQ(D3D12HubProbe::chain(impl).state().remakes, 2u);
}

TEST_F(D3D12RendererTest, TheGpuClockIsMadeReadyAtTheFirstFramesEndAndTimesTheFrames)
{
    auto renderer = make();
    D3D12Renderer::Impl& impl = renderer->impl();
    EXPECT_EQ(D3D12HubProbe::timing(impl).clock(), &D3D12HubProbe::gpuClock(impl));
    start(*renderer);
    EXPECT_FALSE(D3D12HubProbe::gpuClock(impl).working()) << "not before a frame's end";
    renderer->show();
    renderer->present(PresentAsk{});
    EXPECT_TRUE(D3D12HubProbe::gpuClock(impl).working());
    EXPECT_NE(D3D12HubProbe::gpuClock(impl).readback(0), nullptr);
    renderer->present(PresentAsk{});
    EXPECT_TRUE(D3D12HubProbe::gpuClock(impl).working()) << "kept";
}

TEST_F(D3D12RendererTest, AWholeFrameStreamGivesItsSubmissionsFencesAndReport)
{
    // The pipeline list earlier tests of the suite saved is not read: the run starts bare.
    std::filesystem::remove(cache->root() / "pipelines-d3d12.list");
    Gpu console;
    console.publishedDisplay.enabled = true;
    SceneCapture capture;
    auto renderer = make();
    D3D12Renderer::Impl& impl = renderer->impl();
    start(*renderer);
    uint64_t signalled = D3D12HubProbe::gpu(impl).lastSignaled();
    for (uint64_t frame = 1; frame <= 3; ++frame) {
        FrameInput input;
        input.frame = frame;
        input.gpu = &console;
        input.capture = &capture;
        renderer->takeFrame(input);
        EXPECT_TRUE(D3D12HubProbe::gpu(impl).listOpen()) << "the frame's list is open from its intake";
        renderer->present(PresentAsk{});
        EXPECT_FALSE(D3D12HubProbe::gpu(impl).listOpen());
        // The first frame takes video memory whole and is drawn before its present; the
        // later ones draw nothing on display and are drawn after it, a submission each side.
        signalled += frame == 1 ? 1 : 2;
        EXPECT_EQ(D3D12HubProbe::gpu(impl).lastSignaled(), signalled) << "frame " << frame;
        EXPECT_EQ(D3D12HubProbe::chain(impl).swapChain()->presents(), frame);
    }
    D3D12HubProbe::gpu(impl).finish();
    EXPECT_EQ(D3D12HubProbe::gpu(impl).fence()->GetCompletedValue(), D3D12HubProbe::gpu(impl).lastSignaled());
    EXPECT_EQ(D3D12HubProbe::drawsPutOff(impl), 2u);
    EXPECT_EQ(D3D12HubProbe::drawsBeforePresent(impl), 0u) << "the redraw drew its frame at the intake";
    // The last present's record holds the time of each part of a frame, the draw of the frame
    // put off after the present before it among them: none is left unmeasured at 0.
    const PresentTimings::FrameTimes* times = D3D12HubProbe::frameTimes(impl).newest();
    ASSERT_NE(times, nullptr);
    using Phase = PresentTimings::Phase;
    for (const Phase phase : {Phase::Build, Phase::Textures, Phase::Draw, Phase::ScanOut, Phase::Present})
        EXPECT_GT(times->phases[size_t(phase)], 0.0) << "phase " << size_t(phase);

    // The report ends with the surface, the GPU's spans (every one of the 26, timed by the
    // executor's clock of the device's work) and the CPU's times, measured on this machine,
    // the scan-out's timed steps among the CPU's named parts.
    const std::string report = renderer->info("");
    const size_t surfaceAt = report.find("\n  surface: ");
    ASSERT_NE(surfaceAt, std::string::npos) << report;
    std::smatch found;
    const std::string tail = report.substr(surfaceAt + 1);
    EXPECT_TRUE(std::regex_match(
        tail, found,
        std::regex("  surface: [^\n]* hidden 320x240 over host [^\n]*\n"
                   "  gpu, ms per frame over 3 frames: scene [0-9]+\\.[0-9]{3} \\(worst [0-9]+\\.[0-9]{3}, n [1-3]\\)"
                   "(, [a-z ]+ ([0-9]+\\.[0-9]{3} \\(worst [0-9]+\\.[0-9]{3}, n [0-9]+\\)|not measured)){25}; "
                   "([0-9]+\\.[0-9]{3}) "
                   "top-level total \\(nested spans excluded\\)\n"
                   "  cpu, ms per frame over 3 frames: [^\n]*\n"
                   "  cpu, what those parts are made of, ms a frame over the 3 frames since this was last read: "
                   "scan-out's mirror resolved [0-9.]+, scan-out's console words uploaded [0-9.]+, scan-out's post "
                   "chain [0-9.]+, scan-out's HUD \\(inside the picture onto the window\\) [0-9.]+, scan-out's "
                   "picture onto the window \\(the three before it inside\\) [0-9.]+, scan-out's copy of the "
                   "picture [0-9.]+, scan-out's host interface [0-9.]+, scan-out's GPU timer closed [0-9.]+, "
                   "scan-out's list handed to the driver [0-9.]+\n")))
        << tail;
    // The frames took the device time: stamps that did not move would total nothing.
    if (found.size() > 3)
        EXPECT_GT(std::stod(found[3]), 0.0) << tail;
    EXPECT_EQ(
        // Times measured on this machine are left out of the comparison.
        std::regex_replace(
            std::regex_replace(report.substr(0, surfaceAt + 1), std::regex(R"([0-9]+\.[0-9] ms)"), "0.0 ms"),
            std::regex(R"(([^.0-9])[0-9]+ ms)"), "$010 ms"),
        R"(d3d12: adapter Quillore software adapter (0 MB, performance); feature level 12_1, shader model 6.6, binding tier 3, enhanced barriers yes, GPU upload heap no (the frame's ring in system memory), ray tracing tier 0.0, mesh shaders tier 0, VRS tier 0; runtime SDK 606
  frames 2  batches 0  vertices 0  presents 3  syncs 1  draw failures 0  built over 0
  passes: output 1 draw, sky tables 0 draws, world depth 0 draws; none refused
  textures: decoded 0 uploaded 0 missing 0; cached 0 by identity, 0 by content; 0 primitives through a palette no upload owns (0 the pack has an image for)
  internal scale 1x, MSAA 1x, 6 MB; display 0,0 320x240 15-bit; window 320x240; refresh 60 Hz; the last present held 0 refreshes
  modern.water_cascades 1 on a device that draws on the CPU, in place of 3: each cascade transforms its waves and makes their mip chains every frame (set the key to keep its own)
  the waves' spectrum 128 texels a side on a device that draws on the CPU, in place of 256: the same sea's longer waves, the shortest left to the water's roughness, transformed every frame at a quarter of the work
  the models' self-shadow slices 1024 texels a side on a device that draws on the CPU, in place of 4096: a slice fitted around its models still holds several texels for each pixel they cover, and one drawn again rasterises a sixteenth of the texels
  the models' self-shadow filtered through 16 taps a pixel on a device that draws on the CPU, in place of 64: each tap is a read of its map at every shadowed pixel
  the ground's sun-shadow cascades 1024 texels a side on a device that draws on the CPU, in place of 2048: a cascade drawn again rasterises a quarter of the texels
  the ground's two near sun-shadow cascades kept on a device that draws on the CPU while the view's slices stay within 8 of their texels of what they were drawn for, with the same sun, ground and city, for at most 30 frames: the ground, the city and the trees stand still, so a kept map holds the depths a new one snapped to the same texels would (but for trees at the view's edges); the cars and the moving models cast no shadow into the cascades
  the near ground, the city and the near trees lay their depth in their colour passes on a device that draws on the CPU, with no depth pass of their own: the picture is the same, and their triangles are transformed and set up once a frame in place of twice
  modern.terrain_tree_reach 0.25 on a device that draws on the CPU, in place of 1: no tree stands beyond a quarter of the far trees' reach, and those, nearly all cards under two pixels high, are no longer placed, culled and tested against one another every frame (set the key to keep its own)
  a near tree drawn as its whole mesh on a device that draws on the CPU only while it stands 64 pixels high in the world's picture, as its card below: a near tree's mesh is some two thousand triangles, each set up on the device's one command thread, and one under 64 pixels high shows a few hundred pixels
  presents: 3 (3 at once); the blocking chain, as every player's before 2026-10-26: no frame latency object, never torn, its Present waiting inside itself once DXGI's default of three are queued
)" + std::string("  ") +
            plat::gfx::softwareRasterThreadsText({}) + "\n" +
            R"(  output: the window's monitor is on no output DXGI names
  copies 0 (0 at the internal scale); pipelines 2; barriers 18; debug messages 0
  texels across shared edges: nearest, none needed, from the texture it is drawn with; last frame 0 joins, 0 sides left apart (the neighbour's texture another than its other sides', or none), 0 claimed differently by two neighbours (0 joins over the run)
  shaders: dxbc
  frames (render/display/frame_ledger): 0 opened, the newest 0; on display 0,0..320,240: picture 0, world 0; 0 pictures and 0 worlds replaced by other writes, 0 copied whole, 1 cleared
  pictures (render/frame/frame_pictures): 2 slots; 0 pictures evicted, 0 presents of an evicted picture (the display more than a drawn frame behind: shown from the mirror); 0 continued; 0 carried by a copy
  modern ground: none; 0 uploads (0 of the chunks made again alone, 0 vertices and 0 indices now; the last 0.0 ms), atlas 0x0 with 0 levels; drawn in 0 frames, the last 0 chunks, 0 triangles, 0 in the mask-bit pass
  wide view: host does not ask (factor 1.0000); last frame 4:3; on display the mirror; native targets 0x0; view x 0.0..320.0 y 0.0..240.0 (1.000 px/unit); 0 frames wide, 0 asked and drawn 4:3; 2D draws placed 0 centre, 0 left, 0 right, 0 stretched, 0 repeated (0 copies past an edge; 0 by the title's 0 anchor rules, 0 side bars to their edge, 0 tiles of a full-buffer layer stretched at their edge; 0 reached both edges but ran past one, left where the game put them; 0 full-buffer layers shaken off the edges, stretched from their own)
  depth: 32-bit float with the mask bit's stencil, reversed (d = 0.0625 / z, near 0.0625 units), no far plane, 1 sample; off (modern.depth): the ordering table's order; resolved 0 times
    depth passes: the last frame 0 (cleared 0 times mid-frame); 0 clears over the run in 0 frames
  motion: off (renderer.motion_vectors, debug.motion_show)
  vrs: off (renderer.vrs)
  render scale: off (renderer.upscaler, renderer.render_scale)
  reflex: not available: not asked for
)");

    struct Topic {
        const char* topic;
        const char* answer;
    };
    const Topic topics[] = {
        {"d3d12 refuse 4096", "d3d12: committed textures over 4096 bytes are refused from now\n"},
        {"d3d12 refuse", "d3d12: no limit\n"},
        {"d3d12 refuse x", "d3d12: no limit\n"},
        {"reflex", "reflex: not available\n"},
        {"models", "  models: no model pass on this backend\n  no model placed this frame\n"},
    };
    for (const Topic& t : topics)
        EXPECT_EQ(renderer->info(t.topic), t.answer) << t.topic;

    // A removed device's account is in the device layer's report.
    static_cast<plat::gfx::D3d12Device*>(D3D12HubProbe::gpu(impl).device())->removeDevice(DXGI_ERROR_DEVICE_REMOVED);
    EXPECT_NE(renderer->info("d3d12").find(
                  "\n  device removed: 0x887A0005 (DRED's breadcrumbs: renderer.d3d12_debug = on)\n"),
              std::string::npos);
}

TEST_F(D3D12RendererTest, AFailedPresentStopsTheFramesUntilTheNextStart)
{
    auto renderer = make();
    D3D12Renderer::Impl& impl = renderer->impl();
    start(*renderer);
    D3D12HubProbe::chain(impl).swapChain()->presentCodes.push_back(gfx::Result(0x887A0005)); // the device was removed
    renderer->present(PresentAsk{});
    EXPECT_TRUE(D3D12HubProbe::chain(impl).failed());
    const uint64_t signalled = D3D12HubProbe::gpu(impl).lastSignaled();
    EXPECT_FALSE(renderer->prerender(PresentAsk{}));
    renderer->present(PresentAsk{});
    EXPECT_EQ(D3D12HubProbe::gpu(impl).lastSignaled(), signalled) << "nothing more is submitted";
    EXPECT_EQ(D3D12HubProbe::chain(impl).presents(), 0u);

    renderer->stop();
    start(*renderer);
    EXPECT_FALSE(D3D12HubProbe::chain(impl).failed());
    renderer->present(PresentAsk{});
    EXPECT_EQ(D3D12HubProbe::chain(impl).presents(), 1u);
}

TEST_F(D3D12RendererTest, TheFrontsSmallOperations)
{
    auto renderer = make();
    D3D12Renderer::Impl& impl = renderer->impl();

    // Each package is queued once; a null entry is skipped.
    // The renderer keeps packages by identity and never looks inside them here.
    const auto owner = std::make_shared<int>(0);
    const std::shared_ptr<const ModelPackage> package(owner, reinterpret_cast<const ModelPackage*>(owner.get()));
    renderer->addModels({package, nullptr, package});
    renderer->addModels({package});
    EXPECT_EQ(D3D12HubProbe::packagesToUpload(impl).size(), 1u);
    renderer->takeModels({nullptr, package});
    EXPECT_EQ(D3D12HubProbe::packagesLoaded(impl).size(), 1u);

    struct Case {
        const char* feature;
        bool supported;
    };
    const Case cases[] = {{"stage", true}, {"offscreen", true},   {"interface", true}, {"hud", true},
                          {"dlss", false}, {"ray-tracing", true}, {"wide", false},     {"teleport", false}};
    start(*renderer);
    for (const Case& c : cases)
        EXPECT_EQ(renderer->supports(c.feature), c.supported) << c.feature;

    std::string reason = "stale";
    EXPECT_FALSE(renderer->busy(&reason));
    EXPECT_EQ(reason, "");
    renderer->settle();
    EXPECT_TRUE(D3D12HubProbe::settleAsked(impl));
    renderer->present(PresentAsk{});
    EXPECT_FALSE(D3D12HubProbe::settleRunning(impl)) << "no upscaler history to fill";
    EXPECT_EQ(renderer->settleFrames(), 0);
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

TEST_F(D3D12RendererTest, ThePipelineListIsSavedAfterAPresentOnceNewPipelinesWentQuiet)
{
    // The scan-out's pipelines are new to this run only without a list saved by an earlier test.
    std::filesystem::remove(cache->root() / "pipelines-d3d12.list");
    auto renderer = make();
    D3D12Renderer::Impl& impl = renderer->impl();
    start(*renderer);
    auto now = std::chrono::steady_clock::now();
    D3D12HubProbe::pipelines(impl).setClock([&now] { return now; });

    const uint8_t group = D3D12ProgramSet::startPrograms[2].group;
    D3D12PipelineDesc desc;
    desc.vertexProgram = D3D12HubProbe::programSet(impl).program(group, "bvs")->id;
    desc.pixelProgram = D3D12HubProbe::programSet(impl).program(group, "bps")->id;
    desc.raster = D3D12HubProbe::fixedStates(impl).solidRaster;
    desc.blend = D3D12HubProbe::fixedStates(impl).opaqueBlend;
    desc.targetCount = 1;
    desc.targetFormats[0] = DXGI_FORMAT_B8G8R8A8_UNORM;
    desc.sampleCount = 1;
    std::string failure;
    ASSERT_NE(D3D12HubProbe::pipelines(impl).graphicsPipeline(desc, &failure), nullptr) << failure;
    ASSERT_TRUE(D3D12HubProbe::pipelines(impl).listGained());
    const uint64_t writes = D3D12HubProbe::pipelines(impl).counters().listWrites;

    // The first present's scan-out makes its own pipelines, a second after this one.
    now += std::chrono::milliseconds(1000);
    renderer->present(PresentAsk{});
    EXPECT_EQ(D3D12HubProbe::pipelines(impl).counters().listWrites, writes) << "a second after the last new pipeline";
    now += std::chrono::milliseconds(1500);
    renderer->present(PresentAsk{});
    EXPECT_EQ(D3D12HubProbe::pipelines(impl).counters().listWrites, writes)
        << "a second and a half after the scan-out's";
    now += std::chrono::milliseconds(1000);
    renderer->present(PresentAsk{});
    EXPECT_EQ(D3D12HubProbe::pipelines(impl).counters().listWrites, writes + 1)
        << "the present after two quiet seconds";
    EXPECT_FALSE(D3D12HubProbe::pipelines(impl).listGained());
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

TEST_F(D3D12RendererTest, TheMaskDumpWritesTheBitOfTheMirrorsDepthAsAPgm)
{
    auto renderer = make();
    D3D12Renderer::Impl& impl = renderer->impl();
    start(*renderer);
    TempFolder folder;
    const std::string path = folder / "mask.pgm";
    D3D12HubProbe::display(impl).width = 0;
    EXPECT_EQ(renderer->info("dumpmask " + path), "the last frame drew no rectangle\n");

    D3D12HubProbe::display(impl) = {16, 8, 32, 16};
    const std::string answer = renderer->info("dumpmask " + path);
    EXPECT_EQ(answer,
              "wrote " + path +
                  ": 32x16 from (16, 8) of the mirror's depth, 1 sample(s) a pixel; the bit in every sample of 0 "
                  "pixels, in some of 0, in none of 512\n");
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.rfind("P5\n32 16\n255\n", 0), 0u);
    EXPECT_EQ(bytes.size(), std::string("P5\n32 16\n255\n").size() + 512);

    EXPECT_EQ(renderer->info("dumpmask " + folder.path("no/such/folder/mask.pgm")),
              "cannot write " + folder.path("no/such/folder/mask.pgm") + "\n");
    ASSERT_TRUE(impl.ensureTarget(TargetSize{64, 48}, nullptr));
    EXPECT_NE(renderer->info("dumpmask " + path).find("64x48 from (0, 0) of the frame's own picture's depth"),
              std::string::npos)
        << "the frame's own picture is dumped whole";
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

TEST_F(D3D12RendererTest, TheWorldsSetIsCarriedIntoThePictureInItsFourPasses)
{
    auto renderer = make();
    D3D12Renderer::Impl& impl = renderer->impl();
    start(*renderer);
    D3D12HubProbe::display(impl) = {0, 0, 320, 240};
    ASSERT_TRUE(impl.ensureTarget(TargetSize{640, 480}, nullptr));
    ASSERT_TRUE(impl.ensureTargetAt(0, TargetSize{640, 480}, nullptr));
    std::string error;
    ASSERT_TRUE(D3D12HubProbe::worldCarry(impl).ensureTargets(
        D3D12HubProbe::gpu(impl), 320, 240, 1, DXGI_FORMAT_B8G8R8A8_UNORM, DXGI_FORMAT_R32G8X24_TYPELESS,
        D3D12HubProbe::planes(impl).depthViewFormat(), D3D12HubProbe::planes(impl).depthShaderFormat(), &error))
        << error;
    WorldResolveAsk ask;
    ask.ownPicture = ask.slotHeld = true;
    ask.worldMap.width = ask.pictureMap.width = 320;
    ask.worldMap.height = ask.pictureMap.height = 240;
    ask.worldMap.targetWidth = 320;
    ask.worldMap.targetHeight = 240;
    ask.pictureMap.scaleX = ask.pictureMap.scaleY = 2.0f;
    ask.pictureMap.targetWidth = 640;
    ask.pictureMap.targetHeight = 480;
    D3D12HubProbe::gpu(impl).submit(false);
    D3D12HubProbe::gpu(impl).finish();
    auto& device = *static_cast<gfx::D3d12Device*>(D3D12HubProbe::gpu(impl).device());
    device.work().draws().take();

    impl.resolveWorld(ask);
    EXPECT_EQ(D3D12HubProbe::upscaleSet(impl).failedDraws, 0u) << D3D12HubProbe::drawState(impl).failure;
    EXPECT_EQ(D3D12HubProbe::worldCarry(impl).carries, 1u);
    D3D12HubProbe::gpu(impl).submit(false);
    D3D12HubProbe::gpu(impl).finish();
    const auto draws = device.work().draws().take();
    ASSERT_EQ(draws.size(), 4u) << "the world's mark, its colour, its layer and the mark raised";
    EXPECT_EQ(draws[0].state.stencilReference, 1u);
    EXPECT_EQ(draws[0].state.viewport[2], 320.0f) << "the mark is drawn in the world's own set";
    EXPECT_EQ(draws[1].state.viewport[2], 640.0f) << "the colour at the picture's size";
    EXPECT_EQ(draws[1].state.everyScissor.back(), (std::array<int32_t, 4>{0, 0, 640, 480}));
    EXPECT_TRUE(draws[3].state.renderTargets.empty());
    EXPECT_EQ(draws[3].state.stencilReference, 1u);
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

TEST_F(D3D12RendererTest, ThePicturePassDrawsOneTriangleOverItsRectangle)
{
    auto renderer = make();
    D3D12Renderer::Impl& impl = renderer->impl();
    start(*renderer);
    ASSERT_TRUE(impl.ensureTargetAt(0, TargetSize{320, 240}, nullptr));
    D3D12HubProbe::gpu(impl).submit(false);
    D3D12HubProbe::gpu(impl).finish();
    auto& device = *static_cast<gfx::D3d12Device*>(D3D12HubProbe::gpu(impl).device());
    device.work().draws().take();

    const float shown[4] = {0, 0, 320, 240};
    EXPECT_TRUE(impl.drawPicture(D3D12HubProbe::pictureTargets(impl).slots[0].colour, D3D12_RECT{10, 20, 170, 140},
                                 D3D12HubProbe::planes(impl).vramMirror, shown, nullptr))
        << D3D12HubProbe::drawState(impl).failure;
    EXPECT_EQ(D3D12HubProbe::drawState(impl).textures[0], nullptr) << "t0 is emptied after the draw";
    EXPECT_EQ(D3D12HubProbe::drawFailures(impl), 0u);
    D3D12HubProbe::gpu(impl).submit(false);
    D3D12HubProbe::gpu(impl).finish();
    const auto draws = device.work().draws().take();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args.vertexCount, 3u);
    EXPECT_EQ(draws[0].state.viewport[0], 10.0f);
    EXPECT_EQ(draws[0].state.viewport[2], 160.0f);
    EXPECT_EQ(draws[0].state.everyScissor.back(), (std::array<int32_t, 4>{10, 20, 170, 140}));
    EXPECT_EQ(draws[0].state.renderTargets.size(), 1u);
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

TEST_F(D3D12RendererTest, ScanOutUploadsOnlyTheChangedConsoleWordsAndEmptiesTheRectangle)
{
    auto renderer = make();
    D3D12Renderer::Impl& impl = renderer->impl();
    start(*renderer);
    const std::vector<uint16_t> block(size_t(32) * 16, 0x7FFF);
    D3D12HubProbe::consoleWords(impl).writeVramWords(10, 20, 32, 16, block.data());
    const uint64_t before = D3D12HubProbe::gpu(impl).counters().texelBytes;
    renderer->present(PresentAsk{});
    EXPECT_EQ(D3D12HubProbe::gpu(impl).counters().texelBytes - before, 32u * 16 * 2)
        << "the rectangle's rows, 2 bytes a word";
    EXPECT_EQ(D3D12HubProbe::vramTexture(impl).format, DXGI_FORMAT_R16_UINT);
    EXPECT_EQ(D3D12HubProbe::consoleWords(impl).changed().x1, 0u) << "the rectangle emptied";

    renderer->present(PresentAsk{});
    EXPECT_EQ(D3D12HubProbe::gpu(impl).counters().texelBytes - before, 32u * 16 * 2) << "no change uploads nothing";
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

TEST_F(D3D12RendererTest, ThePicturePassDrawsTheShownPartOfItsSourceIntoItsRectangle)
{
    std::unique_ptr<gfx::VulkanD3d12Executor> executor;
    std::string reason;
    ASSERT_TRUE(gfx::VulkanD3d12Executor::open(executor, reason)) << reason;
    auto renderer = make();
    D3D12Renderer::Impl& impl = renderer->impl();
    start(*renderer);
    gfx::D3d12ExecutorScope scope(*static_cast<gfx::D3d12Device*>(D3D12HubProbe::gpu(impl).device()), *executor);

    // A 1024 × 512 source whose left half is red and right half blue.
    std::vector<uint32_t> texels(size_t(1024) * 512);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = (i % 1024) < 512 ? 0xFF0000FFu : 0xFFFF0000u;
    D3D12Texture source;
    ASSERT_TRUE(D3D12HubProbe::gpu(impl).textureFromPixels(texels.data(), 1024, 512, source));
    D3D12TextureDesc desc;
    desc.width = 16;
    desc.height = 16;
    desc.format = DXGI_FORMAT_B8G8R8A8_UNORM;
    desc.renderTarget = true;
    desc.shaderView = true;
    D3D12Texture target;
    ASSERT_TRUE(D3D12HubProbe::gpu(impl).createCommittedTexture(desc, target, &reason)) << reason;
    const float black[4] = {0, 0, 0, 1};
    D3D12HubProbe::pictureTargets(impl).clearTarget(target, black);

    // The right half of the source shown in the rectangle (4, 4)-(12, 12).
    const float shown[4] = {512, 0, 512, 512};
    ASSERT_TRUE(impl.drawPicture(target, D3D12_RECT{4, 4, 12, 12}, source, shown, nullptr))
        << D3D12HubProbe::drawState(impl).failure;
    D3D12HubProbe::gpu(impl).submit(false);
    D3D12HubProbe::gpu(impl).finish();
    std::vector<uint8_t> bytes;
    uint32_t pitch = 0;
    ASSERT_TRUE(D3D12HubProbe::gpu(impl).readPlaneRect(target, 0, 0, 16, 16, bytes, pitch));
    const auto at = [&](uint32_t x, uint32_t y) {
        uint32_t got = 0;
        std::memcpy(&got, &bytes[size_t(y) * pitch + x * 4], 4);
        return got;
    };
    EXPECT_EQ(at(4, 4), texels[1023]) << "blue: the shown half";
    EXPECT_EQ(at(11, 11), texels[1023]);
    EXPECT_EQ(at(3, 4), 0xFF000000u) << "outside the rectangle nothing is drawn";
    EXPECT_EQ(at(12, 11), 0xFF000000u);
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

TEST_F(D3D12RendererTest, TheTexturePackIsWantedWhenTheOptionsAskForItUpToTheLargestSide)
{
    RendererOptions options;
    options.modernTextures = true;
    auto renderer = make({}, {}, options);
    D3D12Renderer::Impl& impl = renderer->impl();
    start(*renderer);
    EXPECT_FALSE(D3D12HubProbe::replacements(impl).wantsPack()) << "before a frame reads the options";
    Gpu console;
    FrameInput input;
    input.gpu = &console;
    renderer->takeFrame(input);
    EXPECT_TRUE(D3D12HubProbe::replacements(impl).wantsPack());
    EXPECT_EQ(D3D12HubProbe::replacements(impl).largestSide, 16384u);
    EXPECT_EQ(&D3D12HubProbe::replacements(impl).options->modernTextures,
              &D3D12HubProbe::planes(impl).options().modernTextures);

    auto plain = make();
    start(*plain);
    plain->takeFrame(input);
    EXPECT_FALSE(D3D12HubProbe::replacements(plain->impl()).wantsPack())
        << "modern.textures off: the title's own texels";
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

TEST_F(D3D12RendererTest, TheFramesEndTimesTheScanOutsStepsAndItsGpuSpan)
{
    auto renderer = make();
    D3D12Renderer::Impl& impl = renderer->impl();
    start(*renderer);
    renderer->present(PresentAsk{}); // the clock is made ready at the first frame's end
    renderer->present(PresentAsk{});
    std::vector<std::string> names;
    for (const NamedTimes::Entry& entry : D3D12HubProbe::frameTimes(impl).named.entries())
        names.push_back(entry.name);
    for (const char* label :
         {"scan-out's picture onto the window (the three before it inside)", "scan-out's copy of the picture",
          "scan-out's host interface", "scan-out's GPU timer closed", "scan-out's list handed to the driver"})
        EXPECT_NE(std::find(names.begin(), names.end(), label), names.end()) << label;
    ASSERT_TRUE(D3D12HubProbe::gpuClock(impl).working());
    const GpuTiming::Slot& slot = D3D12HubProbe::timing(impl).slot(D3D12HubProbe::timing(impl).currentSlot());
    const uint32_t scanOut = uint32_t(GpuTiming::Span::Composite);
    EXPECT_TRUE(slot.began[scanOut] && slot.ended[scanOut]) << "the scan-out's span, closed at point 9";
    ASSERT_GE(D3D12HubProbe::frameSteps(impl).count(), 1u);
    EXPECT_EQ(D3D12HubProbe::frameSteps(impl).step(0).text, "after the draw");
}

TEST_F(D3D12RendererTest, TheFramesEndFollowsTheWindowsSizeAndWaitsForTheFramesInFlight)
{
    auto renderer = make();
    D3D12Renderer::Impl& impl = renderer->impl();
    start(*renderer);
    EXPECT_TRUE(renderer->waitForRoom(0.0)) << "the blocking chain has no room to wait for";
    renderer->present(PresentAsk{});
    EXPECT_EQ(D3D12HubProbe::chain(impl).resizes(), 0u);
    EXPECT_EQ(D3D12HubProbe::framesEnded(impl), 1u);

    window.clientWidth = 400;
    window.clientHeight = 300;
    EXPECT_TRUE(renderer->prerender(PresentAsk{}));
    EXPECT_FALSE(D3D12HubProbe::gpu(impl).listOpen()) << "the frame's end submitted its list";
    EXPECT_TRUE(renderer->waitForRoom(0.0)) << "a frame is drawn: nothing more to wait for";
    EXPECT_TRUE(renderer->prerender(PresentAsk{})) << "a second prerender draws nothing";
    EXPECT_EQ(D3D12HubProbe::framesEnded(impl), 2u);
    renderer->present(PresentAsk{});
    EXPECT_EQ(D3D12HubProbe::chain(impl).resizes(), 1u);
    EXPECT_EQ(D3D12HubProbe::chain(impl).buffers().width(), 400u);
    EXPECT_EQ(D3D12HubProbe::chain(impl).buffers().height(), 300u);
    int32_t width = 0, height = 0;
    D3D12HubProbe::surface(impl).clientSize(width, height);
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 300);
    renderer->present(PresentAsk{});
    EXPECT_EQ(D3D12HubProbe::chain(impl).resizes(), 1u) << "resized once";
    // The device runs beside the host: once it has finished every frame in flight, a wait of
    // no time finds them done.
    EXPECT_TRUE(renderer->waitForGpu(10000.0));
    EXPECT_TRUE(renderer->waitForGpu(0.0));
    EXPECT_TRUE(renderer->waitLowLatency(0.0));
    renderer->setModernWorld(true);
    renderer->present(PresentAsk{});
    EXPECT_TRUE(renderer->waitForGpu(10000.0));
    EXPECT_TRUE(D3D12HubProbe::timing(impl).framesIssued() >= 4u) << "the timing ledger opened a slot each frame";

    // The statistics carry the device layer's work since the start: the planes and the
    // chain's picture copy were made, and the scan-out's pipeline made here or taken ready.
    const PresentStats stats = renderer->presentStats();
    EXPECT_GE(stats.work[4].count, 3u) << "textures made";
    EXPECT_GE(stats.work[0].count + D3D12HubProbe::pipelines(impl).counters().takenFromWorker, 1u);
    EXPECT_EQ(stats.work[3].count, D3D12HubProbe::gpu(impl).counters().fenceWaits);
    // Each present recorded its frame's CPU phases.
    EXPECT_EQ(D3D12HubProbe::frameTimes(impl).count, D3D12HubProbe::chain(impl).presents());
    ASSERT_NE(D3D12HubProbe::frameTimes(impl).newest(), nullptr);
    EXPECT_EQ(D3D12HubProbe::frameTimes(impl).newest()->present, D3D12HubProbe::chain(impl).presents());
    EXPECT_GT(stats.phaseMs[size_t(PresentTimings::Phase::ScanOut)], 0.0);
}

TEST_F(D3D12RendererTest, APacedChainsRoomLetsTheHostRecordAFrameWhileTheDeviceDrawsTheOneBeforeWithoutVsync)
{
    // The paced chain's room comes back as the device finishes a frame's work, which bounds
    // the frames in flight already; with VSync, or on the blocking chain, which has no such
    // room, the frame before is waited for. The queue's signals are held, so the second
    // frame's fence stays unreached.
    struct Case {
        bool paced;
        const char* vsync;
        bool roomWithAFrameUnfinished;
    };
    for (const Case& c : {Case{true, "off", true}, Case{true, "on", false}, Case{false, "off", false}}) {
        auto renderer = make({{"display.vsync", c.vsync}});
        D3D12Renderer::Impl& impl = renderer->impl();
        start(*renderer);
        renderer->setModernWorld(c.paced);
        renderer->present(PresentAsk{});
        ASSERT_EQ(D3D12HubProbe::chain(impl).paced(), c.paced);
        ASSERT_TRUE(renderer->waitForGpu(10000.0));
        auto& queue = *static_cast<gfx::D3d12CommandQueue*>(D3D12HubProbe::gpu(impl).queue());
        queue.holdSignals();
        renderer->present(PresentAsk{});
        // Two frames may be in flight on the paced chain, whose room this wait takes; the
        // blocking chain's wait would run its budget out.
        EXPECT_EQ(renderer->waitForGpu(c.paced ? 10000.0 : 0.0), c.paced) << c.paced << c.vsync;
        EXPECT_EQ(renderer->waitForRoom(0.0), c.roomWithAFrameUnfinished) << c.paced << c.vsync;
        queue.finishHeld();
        EXPECT_TRUE(renderer->waitForGpu(10000.0)) << c.paced << c.vsync;
        EXPECT_TRUE(renderer->waitForRoom(10000.0)) << c.paced << c.vsync;
    }
}

TEST_F(D3D12RendererTest, AChainThatCannotBeRemadeFallsBackToTheOldKindAndElseNothingIsPresented)
{
    auto renderer = make();
    D3D12Renderer::Impl& impl = renderer->impl();
    start(*renderer);
    renderer->present(PresentAsk{});
    static_cast<plat::gfx::D3d12Device*>(D3D12HubProbe::gpu(impl).device())->removeDevice(DXGI_ERROR_DEVICE_REMOVED);
    renderer->setModernWorld(true);
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(renderer->prerender(PresentAsk{}));
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("d3d12: CreateSwapChainForHwnd 0x887A0005\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("d3d12: cannot make the paced swap chain; the blocking one made again\n"), std::string::npos)
        << printed;
    EXPECT_NE(printed.find("d3d12: cannot make a swap chain again; nothing is presented\n"), std::string::npos)
        << printed;
    EXPECT_EQ(D3D12HubProbe::chain(impl).swapChain(), nullptr);
    renderer->present(PresentAsk{});
    EXPECT_EQ(D3D12HubProbe::chain(impl).presents(), 1u) << "nothing more is presented";
    EXPECT_TRUE(renderer->waitForRoom(0.0));
}

TEST_F(D3D12RendererTest, APacedChainOfADxgiBeforeItsFrameLatencyIsUsedWithoutItsLatencyObject)
{
    struct Case {
        bool frameLatency;
        const char* printed; // none: nothing said
        bool waitable;
    };
    const Case cases[] = {
        {true, nullptr, true},
        {false,
         "d3d12: the swap chain is not a DXGI 1.3 one (IDXGISwapChain2); its presents are not paced by its room\n",
         false},
    };
    for (const Case& c : cases) {
        gfx::DxgiSetup dxgi;
        dxgi.frameLatency = c.frameLatency;
        auto renderer = make({}, {}, {}, dxgi);
        D3D12Renderer::Impl& impl = renderer->impl();
        start(*renderer);
        renderer->setModernWorld(true);
        ::testing::internal::CaptureStdout();
        renderer->present(PresentAsk{});
        const std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(D3D12HubProbe::chain(impl).state().mode, PresentState::kPaced);
        if (c.printed)
            EXPECT_NE(printed.find(c.printed), std::string::npos) << printed;
        else
            EXPECT_EQ(printed.find("DXGI 1.3"), std::string::npos) << printed;
        EXPECT_EQ(renderer->presentCaps().waitable, c.waitable);
        EXPECT_EQ(D3D12HubProbe::chain(impl).presents(), 1u) << "the paced chain presents either way";
    }
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

TEST_F(D3D12RendererTest, ScanOutDrawsTheDisplaysAreaOfTheMirrorWhereThePlanPutsIt)
{
    std::unique_ptr<gfx::VulkanD3d12Executor> executor;
    std::string reason;
    ASSERT_TRUE(gfx::VulkanD3d12Executor::open(executor, reason)) << reason;
    Gpu console;
    console.publishedDisplay.enabled = true;
    console.publishedDisplay.startX = 64; // the display shows video memory from (64, 0)
    console.publishedDisplay.width = 320;
    console.publishedDisplay.height = 240;
    auto renderer = make();
    D3D12Renderer::Impl& impl = renderer->impl();
    start(*renderer);
    gfx::D3d12ExecutorScope scope(*static_cast<gfx::D3d12Device*>(D3D12HubProbe::gpu(impl).device()), *executor);
    FrameInput input;
    input.frame = 1;
    input.gpu = &console;
    renderer->takeFrame(input);

    // The mirror green where the display shows it and red to its left.
    const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1};
    D3D12HubProbe::pictureTargets(impl).clearTarget(D3D12HubProbe::planes(impl).vramMirror, red);
    D3D12HubProbe::gpu(impl).openCommandList();
    D3D12HubProbe::gpu(impl).transition(D3D12HubProbe::planes(impl).vramMirror, d3d12_state::renderTarget);
    D3D12HubProbe::gpu(impl).flushBarriers();
    const D3D12_RECT shown{64, 0, 384, 240};
    D3D12HubProbe::gpu(impl).list()->ClearRenderTargetView(
        D3D12HubProbe::gpu(impl).targetHandle(D3D12HubProbe::planes(impl).vramMirror.targetViewSlot), green, 1, &shown);
    renderer->present(PresentAsk{});
    D3D12HubProbe::gpu(impl).finish();

    EXPECT_EQ(D3D12HubProbe::shownRect(impl), (DisplayFit::Rect{0, 0, 320, 240})) << "the whole window at one scale";
    std::vector<uint32_t> pixels;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(renderer->readPicture(pixels, width, height));
    ASSERT_EQ(width, 320u);
    // The window's picture is read without its alpha, which the window does not show.
    EXPECT_EQ(pixels[0] & 0xFFFFFFu, 0x00FF00u) << "the display's first pixel, not the red left of it";
    EXPECT_EQ(pixels[size_t(239) * 320 + 319] & 0xFFFFFFu, 0x00FF00u);
}

TEST_F(D3D12RendererTest, ThePictureIsScaledOutThroughTheFilterAskedOrByWholeMultiples)
{
    auto renderer = make();
    D3D12Renderer::Impl& impl = renderer->impl();
    start(*renderer);
    const uint32_t point = D3D12HubProbe::fixedStates(impl).pointClampSampler,
                   linear = D3D12HubProbe::fixedStates(impl).linearClampSampler;
    ASSERT_NE(point, linear);
    struct Case {
        OutputFilter filter;
        uint32_t scale;
        DisplayFit::Rect rect;
        uint32_t sampler;
    };
    // The display is 320 × 240 until a frame says otherwise.
    const Case cases[] = {
        {OutputFilter::nearest, 1, {0, 0, 480, 360}, point},   {OutputFilter::linear, 1, {0, 0, 640, 480}, linear},
        {OutputFilter::automatic, 1, {0, 0, 640, 480}, point}, {OutputFilter::automatic, 1, {0, 0, 480, 360}, linear},
        {OutputFilter::automatic, 2, {0, 0, 640, 480}, point}, {OutputFilter::automatic, 3, {0, 0, 640, 480}, linear},
        {OutputFilter::automatic, 1, {0, 0, 0, 0}, linear},
    };
    for (const Case& c : cases) {
        RendererOptions options = D3D12HubProbe::planes(impl).options();
        options.outputFilter = c.filter;
        options.internalScale = c.scale;
        D3D12HubProbe::planes(impl).setOptions(options);
        EXPECT_EQ(impl.scanOutSampler(c.rect), c.sampler)
            << int(c.filter) << " scale " << c.scale << " width " << c.rect.width;
    }
}

// Making the planes again lets go of the world passes' targets at their size: the sun's
// layer planes go (made again at their next use) and a refused linear depth may be asked again.
TEST_F(D3D12RendererTest, PlanesMadeAgainReleaseThePassTargetsOfTheirSize)
{
    auto renderer = make();
    D3D12Renderer::Impl& impl = renderer->impl();
    start(*renderer);
    ASSERT_TRUE(impl.makeLayerPlanes());
    ASSERT_TRUE(D3D12HubProbe::sunPost(impl).planes.layer.resource);
    D3D12HubProbe::sunPost(impl).collected = true;
    D3D12HubProbe::pictureTargets(impl).linearDepthRefused = true;

    RendererOptions options = D3D12HubProbe::planes(impl).options();
    options.internalScale = 2;
    D3D12HubProbe::planes(impl).setOptions(options);
    ASSERT_TRUE(D3D12HubProbe::planes(impl).createPlanes(nullptr));
    EXPECT_FALSE(D3D12HubProbe::sunPost(impl).planes.layer.resource);
    EXPECT_FALSE(D3D12HubProbe::sunPost(impl).collected);
    EXPECT_FALSE(D3D12HubProbe::pictureTargets(impl).linearDepthRefused);
    EXPECT_TRUE(impl.makeLayerPlanes());
}

TEST_F(D3D12RendererTest, OnlyALostDeviceStopsThePresentsAndEachPresentIsCountedByItsInterval)
{
    auto renderer = make({{"display.vsync", "on"}});
    D3D12Renderer::Impl& impl = renderer->impl();
    start(*renderer);
    D3D12HubProbe::chain(impl).swapChain()->presentCodes.push_back(gfx::Result(0x887A0001)); // a call the chain refused
    renderer->present(PresentAsk{});
    EXPECT_FALSE(D3D12HubProbe::chain(impl).failed()) << "not a lost device";
    EXPECT_EQ(D3D12HubProbe::chain(impl).presents(), 0u) << "nothing was presented";
    renderer->present(PresentAsk{});
    EXPECT_EQ(D3D12HubProbe::chain(impl).presents(), 1u);
    EXPECT_EQ(D3D12HubProbe::chain(impl).state().interval, 1) << "vsync at 60 Hz on the blocking chain";
    EXPECT_EQ(D3D12HubProbe::chain(impl).state().unsyncedPresents, 0u);
    PresentAsk unsynced;
    unsynced.interval = 0;
    renderer->present(unsynced);
    EXPECT_EQ(D3D12HubProbe::chain(impl).state().unsyncedPresents, 1u);
    EXPECT_EQ(D3D12HubProbe::chain(impl).state().presents, 3u) << "every present asked is counted";
}

TEST_F(D3D12RendererTest, ThePresentStatisticsCarryTheChainsCountsAndTheRefreshOfItsLastPresent)
{
    auto renderer = make({{"display.vsync", "on"}});
    EXPECT_FALSE(renderer->presentStats().statisticsValid) << "no chain yet";
    start(*renderer);
    const PresentStats before = renderer->presentStats();
    EXPECT_FALSE(before.statisticsValid) << "the chain has shown nothing";
    EXPECT_EQ(before.lastPresentCount, 0u);
    EXPECT_EQ(before.refreshHz, 60);

    renderer->present(PresentAsk{});
    const PresentStats first = renderer->presentStats();
    ASSERT_TRUE(first.statisticsValid);
    EXPECT_EQ(first.lastPresentCount, 1u);
    EXPECT_EQ(first.presentCount, 1u);
    EXPECT_EQ(first.refreshCount, 1u);
    EXPECT_GT(first.refreshMs, 0.0);

    PresentAsk twice;
    twice.interval = 2;
    renderer->present(twice);
    const PresentStats second = renderer->presentStats();
    EXPECT_EQ(second.lastPresentCount, 2u);
    EXPECT_EQ(second.presentCount, first.presentCount + 1) << "the next present, as the present log compares";
    EXPECT_EQ(second.refreshCount, 3u) << "it stays two refreshes";
    EXPECT_GE(second.refreshMs, first.refreshMs);
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

TEST_F(D3D12RendererTest, TheWorldsWaitsComeBeforeTheSettleInTheBusyAnswer)
{
    auto renderer = make();
    D3D12Renderer::Impl& impl = renderer->impl();
    D3D12HubProbe::settleRunning(impl) = true;
    D3D12HubProbe::resolve(impl).atmosphere.fitting = true;
    D3D12HubProbe::resolve(impl).atmosphere.reason = "a new sky record";
    std::string reason;
    EXPECT_TRUE(impl.waitingReport(nullptr));
    EXPECT_TRUE(renderer->busy(&reason));
    EXPECT_EQ(reason, "the atmosphere is being fitted on a worker thread (a new sky record)");
    D3D12HubProbe::resolve(impl).atmosphere.fitting = false;
    EXPECT_FALSE(impl.waitingReport(&reason));
    EXPECT_TRUE(renderer->busy(&reason));
    EXPECT_EQ(reason, "the upscaler's history is filling: 0 of 1 frames since the settle restarted it");
}

} // namespace
} // namespace qv::test
