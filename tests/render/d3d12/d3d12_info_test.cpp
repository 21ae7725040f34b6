#include "d3d12_renderer_rig.h"
#include "temp_folder.h"

#include "render/d3d12/model/d3d12_model_pass.h"

#include <cstring>
#include <filesystem>
#include <regex>

namespace qv::test {
namespace {

class D3D12InfoTest : public D3D12RendererRig {
protected:
    // The main report with the times measured on this machine left out.
    static std::string steady(const std::string& text)
    {
        return std::regex_replace(std::regex_replace(text, std::regex(R"([0-9]+\.[0-9] ms)"), "0.0 ms"),
                                  std::regex(R"(([^.0-9])[0-9]+ ms)"), "$010 ms");
    }
    // A texture of four half floats a texel that shaders read.
    static bool makeHalfTexture(D3D12Gpu& gpu, uint32_t width, uint32_t height, D3D12Texture& out)
    {
        D3D12TextureDesc desc;
        desc.width = width;
        desc.height = height;
        desc.format = DXGI_FORMAT_R16G16B16A16_FLOAT;
        desc.shaderView = true;
        std::string error;
        const bool made = gpu.createCommittedTexture(desc, out, &error);
        EXPECT_TRUE(made) << error;
        return made;
    }
};

TEST_F(D3D12InfoTest, EveryTopicInItsOrder)
{
    auto renderer = make();
    start(*renderer);
    const std::string main = steady(renderer->info(""));
    ASSERT_EQ(main.rfind("d3d12: adapter ", 0), 0u) << main;

    struct Topic {
        std::string topic;
        std::string answer; // empty: the main report
    };
    const Topic topics[] = {
        {"depth 12", "usage: renderer info depth X Y (a VRAM coordinate)\n"},
        {"depth 12 40", "no resolved depth yet\n"},
        {"dumpdepth d.bmp", "no resolved depth yet: it is made when a frame with a depth buffer draws a world\n"},
        {"overlay", "    2D: no frame of the title's state yet\n"},
        {"frames", "  presents that drew a frame: 0 after the picture on display went out, 0 before it (the frame "
                   "wrote under it)\n"},
        {"batches5 2", "  0 batches; the world ends after order 0; its rectangle 0,0..0,0; route: p picture, s the "
                       "world's own target, o the picture's while the world is in its own (outside it), b both, . not "
                       "drawn\n"},
        {"Frames", ""},
        {"models", "  models: no model pass on this backend\n"},
        {"ground 1", "usage: renderer info ground X Z\n"},
        {"ground 1 2", "no ground loaded\n"},
        {"motorway 1", "usage: renderer info motorway X Z\n"},
        {"motorway 1 2", "no ground loaded\n"},
        {"rtdepth", "  ray-traced depth of the models (phase 6): asked: the next frame the models draw checks it - ask "
                    "again after it\n"},
        {"rtdepth forest", "  ray-traced depth of the near forest (phase 6): asked: the next frame the models draw "
                           "checks it - ask again after it\n"},
        {"rtdepth sky", ""},
        {"modeldump m", "the model pass has not drawn\n"},
        {"forestrt 3", "the near forest's instances are not made\n"},
        {"terraindump t", "the advanced ground is not on the device\n"},
        {"hazedump h", "the advanced ground is not on the device\n"},
        {"dumpmotion m", "no motion has been drawn: renderer.motion_vectors (with modern.depth)\n"},
        {"dumpvrs v", "no shading rates measured (renderer.vrs, an advanced world drawn): renderer.vrs is off\n"},
        {"dumpset s", "no set (renderer.upscaler)\n"},
        {"dumpguides g", "no guides (renderer.dlss_rr)\n"},
        {"cputime", "no cpu timings yet: no frame has been presented\n"},
        {"cputime worst 0", "no cpu timings yet: no frame has been presented\n"},
        {"cputime clear", "cpu timings cleared\n"},
        {"gputime probes on", "gpu probes on, timings cleared\n"},
        {"gputime probes", "gpu probes off, timings cleared\n"},
        {"gputime clear", "gpu timings cleared\n"},
        {"d3d12 refuse", "d3d12: no limit\n"},
        {"d3d12 refuse 4096", "d3d12: committed textures over 4096 bytes are refused from now\n"},
        {"d3d12 refuse x", "d3d12: no limit\n"},
        {"d3d12 timing on", "d3d12: each draw's CPU time by part, from now (renderer info d3d12)\n"},
        {"d3d12 timing off", "d3d12: draws not timed\n"},
        {"reflex", "reflex: not available\n"},
        {"jumps", "object list: 0 models put somewhere else in all; the last 0:\n"},
        {"d3d12x", ""},
        {"unknown", ""},
    };
    for (const Topic& t : topics)
        EXPECT_EQ(steady(renderer->info(t.topic)), t.answer.empty() ? main : t.answer) << t.topic;
    EXPECT_FALSE(D3D12HubProbe::timing(renderer->impl()).probesOn());
    // The textures topic with no export words is the textures report.
    const std::string textures = renderer->info("textures");
    EXPECT_FALSE(textures.empty());
    EXPECT_NE(steady(textures), main);
    EXPECT_NE(renderer->info("hud"), main);
    // The programs made at the start, each one line after the head.
    const std::string shaders = renderer->info("shaders");
    EXPECT_TRUE(std::regex_match(shaders, std::regex("d3d12 shaders: dxbc; the store [^\n]*; ([0-9]+) programs, [0-9]+ "
                                                     "from the store, [0-9.]+ ms\n(    [^\n]*\n)+")))
        << shaders;
}

// Frames drawn by the frame's draw sequence: the ring lists the last sixteen, oldest first,
// each with its batches, its world and the presents before it; the batch listing gives the
// routes the walk took, the ground undrawn and the title's triangle drawn plainly after it.
// Drawn frames leave their pipelines' list in the suite's cache, so they have a suite of their own.
class D3D12InfoFramesTest : public D3D12InfoTest {};

TEST_F(D3D12InfoFramesTest, DrawnFramesFillTheRingAndTheBatchesCarryTheirRoutes)
{
    auto renderer = make();
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    ConsoleBatch ground;
    ground.batchKind = BatchKind::ground;
    ground.sequence = 1;
    ConsoleBatch triangle;
    triangle.sequence = 2;
    triangle.vertexCount = 3;
    triangle.clip[2] = 64;
    triangle.clip[3] = 32;
    D3D12HubProbe::builder(impl).vertices.assign(3, ConsoleVertex{});
    D3D12HubProbe::builder(impl).vertices[1].x = 60;
    D3D12HubProbe::builder(impl).vertices[2].y = 30;
    D3D12HubProbe::builder(impl).batches = {ground, triangle};
    D3D12HubProbe::builder(impl).mainView.count = 1; // the ground, as the builder counts the world's batches
    D3D12HubProbe::worldRect(impl) = {0, 0, 320, 240};
    for (uint32_t frame = 1; frame <= 20; ++frame) {
        ++D3D12HubProbe::framesHooked(impl);
        impl.drawFrame();
        D3D12HubProbe::gpu(impl).finish();
        // Each frame is presented, so that the next one has one more present before it.
        renderer->present(PresentAsk{});
    }
    std::string expected;
    for (uint64_t frame = 5; frame <= 20; ++frame) {
        const D3D12FrameRecord& record = D3D12HubProbe::frameRecords(impl).ring()[frame % D3D12FrameRecords::kRing];
        ASSERT_EQ(record.frame, frame);
        expected += "  frame " + std::to_string(frame) +
                    ": 2 batches, world drawn, the picture's targets, rectangle 0,0..320,240, " +
                    std::to_string(frame - 1) + " presents before, submission " + std::to_string(record.submission) +
                    "\n";
    }
    expected += "  presents that drew a frame: 0 after the picture on display went out, 0 before it (the frame "
                "wrote under it)\n";
    EXPECT_EQ(renderer->info("frames"), expected);
    EXPECT_EQ(D3D12HubProbe::frameWalk(impl).commandMap(), ".p");
    EXPECT_EQ(renderer->info("batches"),
              "  2 batches; the world ends after order 1; its rectangle 0,0..320,240; route: p picture, s the world's "
              "own target, o the picture's while the world is in its own (outside it), b both, . not drawn\n"
              "     0 order     1 terrain tri   count     0 blend 0 mask - depth - clip 0,0..0,0 written 0,0..0,0 "
              "route .\n"
              "     1 order     2 prim    tri   count     3 blend 0 mask - depth - clip 0,0..64,32 written 0,0..64,32 "
              "route p (after the world)\n");
}

TEST_F(D3D12InfoTest, TheDeviceLayerReportsItsCountsAndRecords)
{
    auto renderer = make({{"renderer.frames_in_flight", "3"}});
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    // Each indexed draw is timed while asked; the means per draw are printed, and turning the
    // timing off zeroes the counts and hides the line.
    EXPECT_EQ(renderer->info("d3d12").find("a draw's CPU"), std::string::npos);
    renderer->info("d3d12 timing on");
    EXPECT_TRUE(D3D12HubProbe::drawState(impl).timing);
    // Each frame's work is done before the next begins, so that no frame waits for the one
    // two back: the device's work runs behind the host, and its pace is this machine's.
    for (int frame = 0; frame < 2; ++frame) {
        renderer->present(PresentAsk{});
        ASSERT_EQ(
            D3D12HubProbe::gpu(impl).fence()->SetEventOnCompletion(D3D12HubProbe::gpu(impl).lastSignaled(), nullptr),
            S_OK);
    }
    D3D12HubProbe::drawState(impl).timedDraws = 4;
    D3D12HubProbe::drawState(impl).barrierNs = 6000;
    D3D12HubProbe::drawState(impl).pipelineNs = 2000;
    D3D12HubProbe::drawState(impl).bindingNs = 10000;
    D3D12HubProbe::drawState(impl).callNs = 1000;
    EXPECT_NE(renderer->info("d3d12").find("\n  a draw's CPU, us, over 4 draws since `timing on`: barriers 1.50, "
                                           "pipeline 0.50, bindings 2.50 (the constant blocks, the view table, the "
                                           "rest), the call 0.25\n"),
              std::string::npos);
    renderer->info("d3d12 timing off");
    EXPECT_EQ(D3D12HubProbe::drawState(impl).timedDraws, 0u);
    EXPECT_EQ(D3D12HubProbe::drawState(impl).callNs, 0u);
    // A limit of a million bytes refuses a larger committed texture and lists it.
    renderer->info("d3d12 refuse 1000000");
    D3D12TextureDesc desc;
    desc.width = 1024;
    desc.height = 1024;
    desc.format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.shaderView = true;
    D3D12Texture refused;
    EXPECT_FALSE(D3D12HubProbe::gpu(impl).createCommittedTexture(desc, refused, nullptr));
    // Times, the slow operations and the textures made are this machine's.
    std::string report = steady(renderer->info("d3d12"));
    report = std::regex_replace(report, std::regex(R"([0-9]+\.[0-9] us)"), "0.0 us");
    report = std::regex_replace(report, std::regex(R"(committed [0-9]+ in)"), "committed 4 in");
    report = std::regex_replace(
        report, std::regex(R"(\(0.25 ms or more\): [0-9]+, the latest [0-9]+:\n(    present [^\n]*\n)*)"),
        "(0.25 ms or more): 0, the latest 0:\n");
    EXPECT_EQ(report.find("a draw's CPU"), std::string::npos) << report;
    const size_t refusedAt = report.find("    refused ");
    ASSERT_NE(refusedAt, std::string::npos) << report;
    const size_t refusedEnd = report.find('\n', refusedAt) + 1;
    EXPECT_EQ(
        report.substr(0, refusedAt) + report.substr(refusedEnd),
        R"(d3d12: 1 pipelines (0 ms of making on this thread), 0 failed; 11 barriers; 2 draws, 0 refused; view ring overflows 0, parts cut for its room 0
  textures taken from the pool 0, made new 0; view tables written 2, reused 0, the same set again after a write 0
  sampler tables 1 of 128, refused a full heap 0
  compute pipelines 0, dispatches 0, indirect draws 0; buffers made 0
  textures made committed 4 in 0.0 ms (0.0 us each); pixels copied into the ring 0.0 MB in 0.0 ms; texels with their levels into its system-memory pages 0.0 MB in 0.0 ms
  the frames' memory now: the ring 8 MB in 1 pages (system memory; 1 at most, 0 let go), texel pages 0 MB in 0 (0 at most, 0 let go), pages made for one request 0 MB in 0
  waits for the GPU: a picture for the frame two back 0, a part as it opened for every submission (one frame in flight) 0 or for the submission 161 back 0; 0.0 ms in all; command allocators made 2; the views' ring waited for 0 times
  placed textures: 0 heaps of 64 MB (0 made, 0 let go), 0.0 MB in textures, 0.0 MB waiting on the GPU, 0 free blocks; 0 textures placed in 0.0 ms (0.0 us each)
  pipelines ahead: the list pipelines-d3d12.list: 0 (none yet, read in 0.0 ms), on 0 worker thread(s): made 0 in 0 ms of theirs (slowest 0), all done 0 ms after the start; not in the store 0, refused 0
  pipelines the frame asked for: 0 taken from the worker; waited for it 0 time(s), 0.0 ms; made here 1 in 0 ms (1 not in the list, 0 the worker had not reached, 0 made from other bytes, 0 the worker could not make, 0 unnamed)
  the list written 0 time(s) (0.0 ms), 0 refused; this run asked for 1 of its pipelines
  made slowly (0.25 ms or more): 0, the latest 0:
  debug limit: committed textures over 1000000 bytes refused, 1 so far (renderer info d3d12 refuse 0 ends it)
  frames in flight: two (renderer.frames_in_flight = 3: not a value this build knows, read as auto)
  swap chain 320x240, 0 resizes; the picture held in video memory, brought across for a readback 0 times (0 of them in the frame, read the frame before); presents 2
  debug layer off (renderer.d3d12_debug): 0 messages, the last 0:
  0 kinds of message, each with its count and its first text:
)");
    renderer->info("d3d12 refuse 0");
    EXPECT_EQ(renderer->info("d3d12").find("debug limit"), std::string::npos);
}

TEST_F(D3D12InfoTest, TheMainReportsWideViewAndDepthLinesFollowTheOptions)
{
    RendererOptions options;
    options.aspectWordKnown = false;
    options.depth = true;
    auto renderer = make();
    start(*renderer);
    D3D12HubProbe::planes(renderer->impl()).setOptions(options);
    const std::string report = renderer->info("");
    EXPECT_NE(report.find("(factor 1.0000) (modern.aspect: the value in the settings is not one this build knows); "),
              std::string::npos)
        << report;
    // The wide view's line reads the scene's wide view and the display the frame shows.
    D3D12Renderer::Impl& impl = renderer->impl();
    D3D12HubProbe::display(impl).x = 0;
    D3D12HubProbe::display(impl).y = 256;
    D3D12HubProbe::display(impl).width = 320;
    D3D12HubProbe::display(impl).height = 240;
    D3D12HubProbe::resolve(impl).wide.hostAsks = true;
    D3D12HubProbe::resolve(impl).wide.factor = 1.25f;
    D3D12HubProbe::resolve(impl).wide.wideFrames = 7;
    const std::string wide = renderer->info("");
    EXPECT_NE(wide.find("\n  wide view: host asks (factor 1.2500) (modern.aspect: the value in the settings is not one "
                        "this build knows); last frame 4:3; on display the mirror; native targets 0x0; view x "
                        "0.0..320.0 y 256.0..496.0 (1.000 px/unit); 7 frames wide, "),
              std::string::npos)
        << wide;
    // With modern.depth a frame has one depth pass more than its mid-frame clears.
    D3D12HubProbe::builder(renderer->impl()).depthClears = 2;
    EXPECT_NE(renderer->info("").find("\n    depth passes: the last frame 3 (cleared 2 times mid-frame); "),
              std::string::npos);
    // With motion vectors over the depth the models' own motion is told, and the motion's note.
    options.motionVectors = true;
    D3D12HubProbe::planes(renderer->impl()).setOptions(options);
    D3D12HubProbe::motion(renderer->impl()).note = "no motion target";
    const std::string moving = renderer->info("");
    EXPECT_NE(moving.find("\n    the models' own motion (docs/MODERN_ENGINE.md 5): 0 models, 0 with their pose the "
                          "frame before, 0 calls in the last frame drawn so; 0 frames\n"),
              std::string::npos)
        << moving;
    EXPECT_NE(moving.find("\n    motion: no motion target\n  surface: "), std::string::npos) << moving;
    EXPECT_EQ(moving.find("  motion: off"), std::string::npos);
    D3D12HubProbe::motion(renderer->impl()).note.clear();
    // Reflex asked after the device was made without it takes a restart.
    EXPECT_EQ(renderer->info("").find("renderer.reflex"), std::string::npos);
    options.reflex = 2;
    D3D12HubProbe::planes(renderer->impl()).setOptions(options);
    const std::string boost = renderer->info("");
    EXPECT_NE(boost.find("\n  reflex: not available: not asked for\n    renderer.reflex was turned on after the "
                         "device was made without it (the modern or the advanced mode switched to from one that does "
                         "not ask, or a file): it takes a restart\n"),
              std::string::npos)
        << boost;
    EXPECT_EQ(boost.find("renderer.reflex in force"), std::string::npos);
    // The set tells its failed draws while an upscaler is asked.
    D3D12HubProbe::upscaleSet(renderer->impl()).failedDraws = 2;
    EXPECT_EQ(renderer->info("").find("    the set: "), std::string::npos);
    options.upscaler = Upscaler::plain;
    D3D12HubProbe::planes(renderer->impl()).setOptions(options);
    EXPECT_NE(renderer->info("").find("\n    the set: made; 2 draws failed; the resolved planes made again at a new "
                                      "size 0 times\n  surface: "),
              std::string::npos);
    // The render scale line reads the upscaler's plan.
    UpscalePlan& plan = D3D12HubProbe::upscalePlan(renderer->impl());
    plan.effectiveMode = 1;
    plan.renderScale = 0.5f;
    plan.active = true;
    plan.carried[1] = 3;
    EXPECT_NE(
        renderer->info("").find("\n  render scale: plain at 0.500 - this frame's world in its own set (the modern "
                                "world's display picture); 3 frames drawn so (3 4:3, 0 wide; "),
        std::string::npos);
}

// With renderer.upscaler = dlss the DLSS lines follow its state: what it drew, the model and
// the exposure it is handed, Ray Reconstruction's asks, and the restart DLSS asked late takes.
TEST_F(D3D12InfoTest, TheDlssLinesFollowTheUpscalerAndRayReconstructionsAsks)
{
    auto renderer = make();
    start(*renderer);
    RendererOptions options;
    EXPECT_EQ(renderer->info("").find("    DLSS drew "), std::string::npos);
    options.upscaler = Upscaler::dlss;
    options.dlssModel = DlssModel::presetK;
    options.dlssExposureMeter = true;
    options.rrPreExposure = true;
    options.ptMoverShade = true;
    D3D12Renderer::Impl& impl = renderer->impl();
    D3D12HubProbe::planes(impl).setOptions(options);
    D3D12HubProbe::resolve(impl).atmosphere.metering.exposure = 0.25f;
    D3D12HubProbe::rrPasses(impl).scale = 1.5f;
    const std::string report = renderer->info("");
    const size_t at = report.find("\n    DLSS drew ");
    ASSERT_NE(at, std::string::npos) << report;
    EXPECT_EQ(report.substr(at + 1, report.find("\n  reflex: ", at) - at),
              "    DLSS drew 0 frames, the plain filter 0 in its place; renderer.dlss_model k; exposure the frame's "
              "(0.25; debug.dlss_exposure = meter)\n"
              "    the shade of moving bodies (debug.pt_mover_shade): 0 moving instances in the top level; made by the "
              "path in 0 frames, put over Ray Reconstruction's picture in 0\n"
              "    Ray Reconstruction told its colour's scale as its pre-exposure (debug.rr_pre_exposure): 1.5\n"
              "    DLSS (renderer.upscaler = dlss, or Ray Reconstruction) was asked for after the device was made "
              "without it: it takes a restart\n");
    // A ceiling handed in the last frame, and one handed only earlier.
    D3D12HubProbe::rrPasses(impl).recentCeilings[0] = 8.0f;
    D3D12HubProbe::rrPasses(impl).ceilingCount = 1;
    D3D12HubProbe::rrPasses(impl).givesWithCeiling = 1;
    D3D12HubProbe::rrPasses(impl).ceilingInWorld = 32.0f;
    options.rrCeiling = 2.0f;
    D3D12HubProbe::planes(impl).setOptions(options);
    EXPECT_NE(renderer->info("").find("\n    Ray Reconstruction's ceiling: 2 times the display's white "
                                      "(debug.rr_ceiling), 32 in the world's units at the last frame's exposure of "
                                      "0.25; 1 frames handed so and given back what was over; its scale 1.5 "
                                      "(debug.rr_scale: the colour handed times it, following the exposure; 0 none)\n"),
              std::string::npos);
    D3D12HubProbe::rrPasses(impl).recentCeilings[0] = 0.0f;
    EXPECT_NE(renderer->info("").find("\n    Ray Reconstruction's ceiling: none in the last frame (debug.rr_ceiling "
                                      "2; 1 frames with one)\n"),
              std::string::npos);
}

// The presentation lines come once a frame drew into a picture of its own, with the walk's
// writes about the world and the last 2D record over it; the path tracer's line follows
// renderer.path_tracing.
TEST_F(D3D12InfoTest, ThePresentationAndPathTracingLinesFollowWhatWasDrawn)
{
    auto renderer = make();
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    EXPECT_EQ(renderer->info("").find("  presentation: "), std::string::npos);
    EXPECT_EQ(renderer->info("").find("  path tracing: "), std::string::npos);
    D3D12HubProbe::picturesStarted(impl) = 3;
    D3D12HubProbe::picturesContinued(impl) = 1;
    D3D12HubProbe::frameRecords(impl).noteOverWorld("fill", 4, 9, {0, 0, 16, 8}, {0, 0, 320, 240}, false);
    RendererOptions options = D3D12HubProbe::planes(impl).options();
    options.pathTracing = true;
    D3D12HubProbe::planes(impl).setOptions(options);
    const std::string report = renderer->info("");
    EXPECT_NE(report.find("\n  shaders: "), std::string::npos);
    const size_t at = report.find("  presentation: ");
    ASSERT_NE(at, std::string::npos) << report;
    EXPECT_EQ(report.substr(at, report.find("  frames (render/display/frame_ledger)", at) - at),
              "  presentation: each frame of the engine's world in a picture of its own (3 frames, 1 continued by a "
              "frame that painted over one), the linear world in FP16, display-domain HUD; legacy displayed "
              "rectangle; writes outside a world while drawing it 0, across its edge 0\n"
              "  worlds replaced by a write outside a world: 1, the last a fill 4 (order 9) at 0,0..16,8, the world "
              "at 0,0..320,240\n");
    const size_t path = report.find("  path tracing: ");
    ASSERT_NE(path, std::string::npos) << report;
    // No model frame has gated the tracer yet.
    EXPECT_EQ(report.substr(path, report.find('\n', path) + 1 - path), "  path tracing: off (renderer.path_tracing)\n");
}

// The frame's probe of the device's eight-bit rounding runs through the carry's programs on
// lavapipe and the main report gives the rule it found.
TEST_F(D3D12InfoTest, TheEightBitProbeGivesTheReportsRoundingLine)
{
    auto renderer = make();
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    const char* head = "    the device's eight-bit rounding (the modern world's linear light, shaders/display_light): ";
    EXPECT_EQ(renderer->info("").find(head), std::string::npos);
    impl.probeEightBit();
    ASSERT_TRUE(D3D12HubProbe::rounding(impl).measured);
    const std::string report = renderer->info("");
    const size_t at = report.find(head);
    ASSERT_NE(at, std::string::npos) << report;
    const std::string line = report.substr(at, report.find('\n', at) + 1 - at);
    // Found, the rule is named; else (lavapipe here sends a tie to the even level) each rule's
    // first miss is told.
    if (D3D12HubProbe::rounding(impl).found)
        EXPECT_EQ(line.rfind(std::string(head) + "rounds to the nearest level ", 0), 0u) << line;
    else
        EXPECT_EQ(line, std::string(head) + "none of the rules the decode can follow (" +
                            D3D12HubProbe::rounding(impl).text + ")\n");
}

TEST_F(D3D12InfoTest, AnAdvancedGroundThatNeverDrewStillGivesItsParagraph)
{
    auto renderer = make();
    start(*renderer);
    RendererOptions options;
    options.terrainMode = TerrainMode::advanced;
    D3D12HubProbe::planes(renderer->impl()).setOptions(options);
    const std::string report = renderer->info("");
    const size_t at = report.find("  terrain gpu: shaders not made, ground uploaded 0 times");
    ASSERT_NE(at, std::string::npos) << report;
    const size_t end = report.find("  wide view: ", at);
    ASSERT_NE(end, std::string::npos);
    const std::string ground = report.substr(at, end - at);
    const size_t meshes = ground.find("\n    the tree meshes: four draw roles sharing two physical meshes:\n"
                                      "      CPU assets: not loaded\n"
                                      "      captured canopy: pending, 64x64, 4 views/kind, radiance + sun share, 0 "
                                      "bakes, the last over 0 frames in 0.000 s of submission\n"
                                      "      baked lighting: unavailable, 32x48x32 probes/model, six directions; sky "
                                      "occlusion 0.85, self-shadow 0.85\n"
                                      "      draw role 0: ");
    EXPECT_NE(meshes, std::string::npos) << ground;
    EXPECT_NE(ground.find("\n      draw role 3: 0 vertices per model, base vertex 0; indices bark 0 (twigs from 0) + "
                          "leaf 0; cards 0\n"),
              std::string::npos)
        << ground;
    EXPECT_EQ(ground.find("city"), std::string::npos) << "the city switch is off";
    EXPECT_EQ(ground.find("TWO PASSES DISAGREED"), std::string::npos);
}

TEST_F(D3D12InfoTest, TheAdvancedSkyGivesItsTablesAndWhenMeteredItsMeter)
{
    auto renderer = make();
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    EXPECT_EQ(renderer->info("").find("      tables: "), std::string::npos);
    RendererOptions options;
    options.skyMode = SkyMode::physical;
    D3D12HubProbe::planes(impl).setOptions(options);
    std::string report = renderer->info("");
    EXPECT_NE(report.find("\n      tables: 0 bakes, 0 read back; correction texture 0 rows; "), std::string::npos)
        << report;
    EXPECT_EQ(report.find("      meter: "), std::string::npos);
    AtmoStage& sky = D3D12HubProbe::resolve(impl).atmosphere;
    sky.options = &options;
    sky.medium.present = true;
    sky.medium.metering = 1.0f;
    D3D12HubProbe::exposureMeter(impl).draws = 7;
    report = renderer->info("");
    sky.options = nullptr;
    EXPECT_NE(report.find("\n      meter: 7 readings taken, 0 frames unmetered with the ring full, 0 waits for a "
                          "reading due and not yet drawn (a 64x32 grid, 5 slots, handed on 4 frames after)\n"),
              std::string::npos)
        << report;
}

TEST_F(D3D12InfoTest, TheCacheTopicsAskThePathTracer)
{
    auto renderer = make();
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    EXPECT_EQ(renderer->info("cache"),
              "  the radiance cache (docs/PT_MODE.md 32): none this frame: no model pass on this backend\n");
    impl.createModelPrograms();
    ASSERT_TRUE(D3D12HubProbe::models(impl));
    EXPECT_EQ(renderer->info("cache"), "  the radiance cache (docs/PT_MODE.md 32): none this frame: not asked\n    "
                                       "its counts: asked - the next frame the path draws counts them; ask again "
                                       "after it\n");
    EXPECT_TRUE(D3D12HubProbe::models(impl)->radianceCache().countsAsked());
    // The model topic: the pass's report, then its smoke and flames, then the insets.
    D3D12HubProbe::models(impl)->state().world.reason = "no placed models";
    D3D12HubProbe::models(impl)->state().world.drew = false;
    const std::string models = renderer->info("models");
    EXPECT_EQ(models.rfind("model pass: cannot draw: no placed models\n", 0), 0u) << models;
    EXPECT_NE(models.find("  smoke and flames: 0 puffs and wisps, 0 pieces of ribbon, 0 flames, 0 streak quads\n"),
              std::string::npos)
        << models;
    renderer->info("rtdepth world");
    EXPECT_TRUE(D3D12HubProbe::models(impl)->depthCheck(RtCheckTarget::World).asked);
    EXPECT_FALSE(D3D12HubProbe::models(impl)->depthCheck(RtCheckTarget::Models).asked) << "each target is asked apart";
    EXPECT_FALSE(D3D12HubProbe::models(impl)->depthCheck(RtCheckTarget::Forest).asked);
}

TEST_F(D3D12InfoTest, TheCpuTimesAreFollowedByTheNamedPartsWhichReadingClears)
{
    auto renderer = make();
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    D3D12HubProbe::frameTimes(impl).named.add("hud shapes", 2.0);
    renderer->present(PresentAsk{});
    const std::string first = renderer->info("cputime");
    EXPECT_EQ(first.rfind("cpu, ms per frame over 1 frames: ", 0), 0u) << first;
    EXPECT_NE(first.find("\ncpu, what those parts are made of, ms a frame over the 1 frames since this was last "
                         "read: hud shapes 2.000"),
              std::string::npos)
        << first;
    const std::string second = renderer->info("cputime");
    EXPECT_EQ(second.find("what those parts are made of"), std::string::npos) << second;
}

TEST_F(D3D12InfoTest, TheMirrorIsWrittenOverTheDisplaysAreaAsAPicture)
{
    auto renderer = make();
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    const float colour[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    D3D12HubProbe::pictureTargets(impl).clearTarget(D3D12HubProbe::planes(impl).vramMirror, colour);
    D3D12HubProbe::display(impl).x = 16;
    D3D12HubProbe::display(impl).y = 8;
    D3D12HubProbe::display(impl).width = 1;
    D3D12HubProbe::display(impl).height = 2;
    TempFolder folder("d3d12_info_mirror");
    const std::string path = folder.path("mirror.ppm");
    // A region one pixel wide still reads through a row pitch of 256 bytes.
    EXPECT_EQ(renderer->info("dumpmirror " + path), "wrote " + path + ": 1x2 from (16, 8) of the mirror\n");
    const std::string file = folder.read("mirror.ppm");
    EXPECT_EQ(file, std::string("P6\n1 2\n255\n") + "\x33\x66\x99\x33\x66\x99");
    D3D12HubProbe::display(impl).width = 0;
    EXPECT_EQ(renderer->info("dumpmirror " + path), "the last frame drew no rectangle\n");
    D3D12HubProbe::display(impl).width = 1;
    const std::string nowhere = folder.path("no/such/folder.ppm");
    EXPECT_EQ(renderer->info("dumpmirror " + nowhere), "cannot write " + nowhere + "\n");
}

TEST_F(D3D12InfoTest, TheSetsLightIsWrittenWholeAndAsADisplayPicture)
{
    auto renderer = make();
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    ASSERT_TRUE(makeHalfTexture(D3D12HubProbe::gpu(impl), 2, 1, D3D12HubProbe::worldCarry(impl).colour));
    // A NaN, a negative one and one; then a half, and zeros.
    const uint16_t halves[8] = {0x7E00, 0xBC00, 0x3C00, 0x3C00, 0x3800, 0x0000, 0x0000, 0x3C00};
    D3D12HubProbe::gpu(impl).uploadTexels(D3D12HubProbe::worldCarry(impl).colour, halves, 16, 0, 0, 2, 1, 8, 0);
    D3D12HubProbe::frameMap(impl) = DisplayMap{};
    D3D12HubProbe::display(impl).x = D3D12HubProbe::display(impl).y = 0;
    D3D12HubProbe::display(impl).width = 2;
    D3D12HubProbe::display(impl).height = 1;
    TempFolder folder("d3d12_info_set");
    const std::string path = folder.path("set.ppm");
    EXPECT_EQ(renderer->info("dumpset " + path),
              "the set holds the linear world's radiance; dumpset reads the modern world's\n");
    D3D12HubProbe::upscalePlan(impl).active = D3D12HubProbe::upscalePlan(impl).linearWorld = true;
    EXPECT_EQ(renderer->info("dumpset " + path), "wrote " + path + ": 2x1 from (0, 0) of the set\n");
    EXPECT_EQ(folder.read("set.ppm"), std::string("P6\n2 1\n255\n") + std::string("\xFF\x00\xFF\xBA\x00\x00", 6));
    const std::string raw = folder.read("set.ppm.rgba16");
    ASSERT_EQ(raw.size(), 16u);
    EXPECT_EQ(std::memcmp(raw.data(), halves, 16), 0);
}

TEST_F(D3D12InfoTest, TheLinearTargetsAreWrittenRaw)
{
    auto renderer = make();
    start(*renderer);
    TempFolder folder("d3d12_info_linear");
    const std::string answer = renderer->info("dumplinear " + folder.root().string());
    // Before the first frame neither the meter nor the atmosphere's tables are made.
    EXPECT_EQ(answer, "no linear targets made yet\n");

    // A display shown from a frame picture dumps that picture's light first.
    D3D12Renderer::Impl& impl = renderer->impl();
    const LedgerRect shown{0, 0, 320, 240};
    D3D12HubProbe::resolve(impl).ledger.pictures.note(shown, 1);
    D3D12HubProbe::resolve(impl).pictures.slots[1] = {shown, {}, 1};
    D3D12HubProbe::resolve(impl).pictures.setSlot(1, 1);
    ASSERT_TRUE(
        makeHalfTexture(D3D12HubProbe::gpu(impl), 4, 2, D3D12HubProbe::pictureTargets(impl).slots[1].linearColour));
    const std::string withPicture = renderer->info("dumplinear " + folder.root().string());
    EXPECT_NE(withPicture.find("picture_hdr"), std::string::npos) << withPicture;
    EXPECT_EQ(std::filesystem::file_size(folder.root() / "picture_hdr.bin"), 64u);
}

} // namespace
} // namespace qv::test
