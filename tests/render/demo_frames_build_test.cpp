// The demo disc's own frames through the frame builder: every draw command of a frame
// lands in exactly one batch.
#include "console/demo_intro.h"
#include "console/guest_console.h"
#include "render/console_frame_builder.h"
#include "render/frame_input.h"
#include "render/options/renderer_options.h"
#include "render/recording_backend.h"
#include "render/scene_resolve.h"
#include "test_paths.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace qv
