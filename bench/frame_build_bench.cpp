#include "test_paths.h"
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "console/demo_intro.h"
#include "console/guest_console.h"
#include "render/frame/console_frame_builder.h"
#include "render/frame/recording_backend.h"
#include "render/frame/scene_resolve.h"
#include "render/frame_input.h"
#include "world/render_settings/renderer_options.h"

namespace {

struct RecordedFrame {
    std::vector<qv::DrawCmd> draws;
    std::vector<qv::VramWrite> writes;
};

// The demo disc's frames after its intro, as the GPU published them.
std::vector<RecordedFrame> recordDemoFrames(size_t count, std::string& reason)
{
    qv::test::GuestConsole console;
    if (!console.boot(QV_DEMO_DISC, reason))
        return {};
    console.sys.pad.buttons = qv::test::demoStartButton | qv::test::demoSelectButton;
    for (int i = 0; i < 150 && console.word(qv::test::demoStateRecord) == 0; ++i)
        console.runFrames(1);
    console.sys.pad.buttons = 0;
    std::vector<RecordedFrame> frames;
    while (frames.size() < count && console.runFrames(1))
        frames.push_back({console.sys.gpu.publishedDraws, console.sys.gpu.publishedWrites});
    return frames;
}

// One console frame built into the modern frame's batches and vertices, over 600 recorded
// demo frames in turn: items per second is frames built per second.
void BM_BuildDemoFrames(benchmark::State& state)
{
    std::string reason;
    std::vector<RecordedFrame> frames = recordDemoFrames(600, reason);
    if (frames.empty()) {
        state.SkipWithError(reason.empty() ? "the demo recorded no frames" : reason.c_str());
        return;
    }
    auto gpu = std::make_unique<qv::Gpu>();
    auto scene = std::make_unique<qv::SceneResolve>();
    qv::RendererOptions options;
    scene->options = &options;
    qv::test::RecordingBackend backend;
    qv::ConsoleFrameBuilder builder;
    qv::FrameInput input;
    input.gpu = gpu.get();
    size_t next = 0;
    uint64_t serial = 0;
    for (auto _ : state) {
        RecordedFrame& frame = frames[next];
        gpu->publishedDraws.swap(frame.draws);
        gpu->publishedWrites.swap(frame.writes);
        input.frame = ++serial;
        backend.forget();
        builder.build(input, {0, 0, 320, 240, 0}, serial, *scene, options, nullptr, backend);
        benchmark::DoNotOptimize(builder.batches.data());
        gpu->publishedDraws.swap(frame.draws);
        gpu->publishedWrites.swap(frame.writes);
        next = (next + 1) % frames.size();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_BuildDemoFrames)->Unit(benchmark::kMicrosecond);

} // namespace
