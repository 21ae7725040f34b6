// The demo disc's own frames through the frame builder: every draw command of a frame
// lands in exactly one batch, and the camera fit finds the race's camera.
#include "console/demo_intro.h"
#include "console/guest_console.h"
#include "render/capture/scene_capture.h"
#include "render/frame/console_frame_builder.h"
#include "render/frame/recording_backend.h"
#include "render/frame/scene_resolve.h"
#include "render/frame_input.h"
#include "test_paths.h"
#include "world/render_settings/renderer_options.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <memory>

namespace qv {
namespace {

TEST(DemoFramesBuildTest, EveryDrawOfTheDemosFramesLandsInOneBatch)
{
    test::GuestConsole console;
    std::string reason;
    ASSERT_TRUE(console.boot(QV_DEMO_DISC, reason)) << reason;
    test::skipDemoIntro(console);

    auto scene = std::make_unique<SceneResolve>();
    RendererOptions options;
    scene->options = &options;
    test::RecordingBackend backend;
    ConsoleFrameBuilder builder;
    uint64_t draws = 0, placed = 0, framesWithDraws = 0;
    std::map<uint8_t, uint64_t> byKind;
    for (uint64_t frame = 1; frame <= 60; ++frame) {
        ASSERT_TRUE(console.runFrames(1)) << console.sys.cpu.errorText;
        const Gpu& gpu = console.sys.gpu;
        FrameInput input;
        input.frame = frame;
        input.gpu = &gpu;
        backend.forget();
        builder.build(input, {0, 0, 320, 240, 0}, frame, *scene, options, nullptr, backend);
        std::map<uint32_t, uint32_t> batchesOf;
        for (const ConsoleBatch& batch : builder.batches)
            ++batchesOf[batch.sequence];
        for (const DrawCmd& cmd : gpu.publishedDraws) {
            ++byKind[cmd.kind];
            EXPECT_EQ(batchesOf[cmd.sequence], 1u)
                << "frame " << frame << " draw " << cmd.sequence << " of kind " << int(cmd.kind);
        }
        draws += gpu.publishedDraws.size();
        placed += builder.batches.size();
        framesWithDraws += gpu.publishedDraws.empty() ? 0 : 1;
    }
    EXPECT_EQ(placed, draws) << "no draw lost, none drawn twice";
    EXPECT_GT(framesWithDraws, 50u);
    EXPECT_GT(byKind[DrawCmd::quad] + byKind[DrawCmd::triangle], 0u) << "the cube's faces";
    EXPECT_EQ(builder.framesBuilt + builder.emptyFrames, 60u);
}

// The demo's camera rotation for a heading's cosine and sine (1/4096), pitched down by 12
// degrees, as the race's loadRotation builds it (tests/guest/demo/scene.c).
std::array<int32_t, 9> demoRotation(int32_t c, int32_t s)
{
    constexpr int32_t pitchCos = 4006, pitchSin = 852;
    return {c,
            0,
            -s,
            -(pitchSin * s) >> 12,
            pitchCos,
            -(pitchSin * c) >> 12,
            (pitchCos * s) >> 12,
            pitchSin,
            (pitchCos * c) >> 12};
}

TEST(DemoFramesBuildTest, TheCameraFitFindsTheRacesCamera)
{
    test::GuestConsole console;
    auto capture = std::make_unique<SceneCapture>();
    console.sys.attachCapture(*capture);
    std::string reason;
    ASSERT_TRUE(console.boot(QV_DEMO_DISC, reason)) << reason;
    test::skipDemoIntro(console);

    auto scene = std::make_unique<SceneResolve>();
    RendererOptions options;
    options.depth = true;
    scene->options = &options;
    test::RecordingBackend backend;
    ConsoleFrameBuilder builder;
    uint32_t turned = 0;
    for (uint64_t frame = 1; frame <= 60; ++frame) {
        // At rest for ten frames, then on full lock to the left.
        console.sys.pad.buttons = frame <= 10 ? 0 : uint16_t(1 << 14 | 1 << 7);
        ASSERT_TRUE(console.runFrames(1)) << console.sys.cpu.errorText;
        FrameInput input;
        input.frame = frame;
        input.gpu = &console.sys.gpu;
        input.capture = capture.get();
        backend.forget();
        builder.build(input, {0, 0, 320, 240, 0}, frame, *scene, options, nullptr, backend);

        ASSERT_EQ(scene->captureDepth, 1u) << "frame " << frame;
        ASSERT_FALSE(scene->passCameras.empty()) << "frame " << frame << ": " << scene->world.cameraText;
        const PassCamera& camera = scene->passCameras.front();
        EXPECT_EQ(camera.lensH, 256) << "frame " << frame;
        EXPECT_EQ(camera.offsetX, 160 << 16) << "frame " << frame;
        EXPECT_EQ(camera.offsetY, 120 << 16) << "frame " << frame;
        EXPECT_GE(camera.votes, 3u) << "every stretch of the course is drawn through the camera's rotation";
        EXPECT_LE(camera.runnerUp, 1u) << "the car's own view, when it is turned otherwise than the camera";
        EXPECT_LT(camera.orthonormalityError, 0.01f) << "frame " << frame;
        EXPECT_NEAR(camera.determinant, 1.0f, 0.01f) << "frame " << frame;

        const int32_t c = int32_t(std::lround(camera.rotation[0] * 4096.0f));
        const int32_t s = int32_t(std::lround(-camera.rotation[2] * 4096.0f));
        EXPECT_NEAR(std::hypot(double(c), double(s)), 4096.0, 41.0) << "a heading's cosine and sine";
        const std::array<int32_t, 9> expected = frame <= 10 ? demoRotation(4096, 0) : demoRotation(c, s);
        for (int k = 0; k < 9; ++k)
            EXPECT_NEAR(camera.rotation[k], float(expected[k]) / 4096.0f, 1.0f / 4096.0f)
                << "frame " << frame << " element " << k;
        turned += s != 0 ? 1 : 0;
    }
    EXPECT_GT(turned, 30u) << "the camera turns with the car";
}

} // namespace
} // namespace qv
