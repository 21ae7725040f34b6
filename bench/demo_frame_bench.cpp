// The CPU time a frame of the demo's race costs the Direct3D 11 and 12 backends on the
// software devices, the frame built from the console's captured draws and drawn, with its work only
// recorded (renderer.executor off) and run on Vulkan (lavapipe), beside the console
// renderer on the same frames in the same run. The window is a fake one at the
// program's size (1280 × 960); the console's own run between frames is left out. The time
// is the process's CPU time, so that the executor's threads are counted wherever their work
// falls (a frame's drawing goes on after its present, while the next is made): the CPU time
// of the run's other threads over the whole run, with the backend's own calls on the run's
// thread, is `frame_ms` a frame,
// `core_at_60` the share of one core at 60 frames a second, and `vs_console` the console
// renderer's time over the backend's (1.0: as cheap; below 1: dearer); `build_ms` is the
// frame builder's share of `frame_ms` (Direct3D 11's). Both backends draw at the internal
// scale 1 and are given no title, so the frames hold the console's draws and not the
// world the title's stage describes. `host_ms` is the share of the thread that hands the
// frame over (the backend and the executor's recording, uploads, waits and copies back) and
// `device_ms` the rest, lavapipe's own threads drawing; `busiest_ms` the time the busiest
// other thread ran a frame (lavapipe's one command-running thread, which bounds the frame
// while its rasterising threads wait on it); `wall_ms` is the time a frame's calls take on
// the clock; `raster_waits` the times a frame lavapipe's rasterising threads were woken for
// work and slept again (every wait of the device for its rasterised work wakes them all).
//
// The advanced frame is Direct3D 12's on the demo's own world: the demo title names its stage
// folder, the renderer in the advanced mode's options builds the folder's ground, city and
// forest and puts them on the device, and the frames are timed once the ground is drawn into
// the picture, at the internal scale 1 with the executor on and off. With the executor on, the
// device time of each of the frame's GPU spans is printed after the run (the table `renderer
// info gputime` gives), and with QV_BENCH_PROBES=1 in the environment the passes' probes too
// (each probe's stamp waits for the work before it, so the frame's time is then dearer).
// With models:1 the host lends the renderer the title's catalogue, as the program's start does,
// so that the race's car, gantry, board and scenery are placed and drawn by the model passes;
// the frames are then timed once they are placed too (models:0 draws the world alone). With the
// executor on, the Vulkan commands of each kind a timed frame recorded are printed too.

#include "gpu_pass_times.h"
#include "test_paths.h"
#include "vulkan_commands.h"

#include "app/startup/model_package_files.h"
#include "app/startup/registry_catalogue.h"
#include "app/startup/scenery_packages.h"
#include "app/startup/title_catalogue.h"
#include "app/startup/world_output_adapter.h"
#include "app/startup/world_packages.h"

#include "console/guest_console.h"
#include "core/demo_title.h"
#include "platform/gfx/dxgi_types.h"
#include "platform/window_fake.h"
#include "render/capture/scene_capture.h"
#include "render/d3d11/d3d11_impl.h"
#include "render/d3d11/d3d11_renderer.h"
#include "render/d3d12/d3d12_renderer.h"
#include "render/display/classic_renderer.h"
#include "render/frame_input.h"
#include "render/shaders/shader_log.h"
#include "world/host/host_world.h"
#include "world/render_settings/backend_settings.h"
#include "world/render_settings/map_settings.h"
#include "world/render_settings/renderer_host.h"
#include "world/stage/stage_folders.h"

#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The one setting the run turns: whether the device's work runs on Vulkan.
class ExecutorSetting final : public qv::BackendSettings {
public:
    explicit ExecutorSetting(bool on) : on(on) {}
    std::optional<std::string> stored(const char* key) const override
    {
        if (std::string(key) == "renderer.executor")
            return on ? "on" : "off";
        return std::nullopt;
    }

private:
    bool on;
};

// The advanced mode's options as its preset gives them, at the internal scale 1.
class AdvancedOptions final : public qv::RendererHost {
public:
    qv::RendererOptions readOptions(const qv::TargetAsk&, std::string* message) const override
    {
        if (message)
            message->clear();
        qv::RendererOptions options;
        options.internalScale = 1;
        options.sunMode = qv::SunMode::advanced;
        options.skyMode = qv::SkyMode::physical;
        options.terrainMode = qv::TerrainMode::advanced;
        options.hudMode = qv::LayerMode::advanced;
        options.objectsMode = qv::LayerMode::advanced;
        options.waterMode = qv::WaterMode::physical;
        options.depth = true;
        options.fog = true;
        options.terrainCity = true;
        options.anisotropy = 16;
        return options;
    }
    bool wantsRayReconstruction() const override { return false; }
    qv::DlssWish dlssWish() const override { return qv::DlssWish::None; }
    int32_t reflexSetting(bool*) const override { return 0; }
};

double cpuSeconds(clockid_t clock)
{
    timespec now{};
    ::clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The CPU seconds of the process, and of the calling thread, and the seconds on the clock.
struct FrameCost {
    double process = 0;
    double thread = 0;
    double wall = 0;
    static FrameCost now()
    {
        return {cpuSeconds(CLOCK_PROCESS_CPUTIME_ID), cpuSeconds(CLOCK_THREAD_CPUTIME_ID),
                std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count()};
    }
    FrameCost operator-(const FrameCost& earlier) const
    {
        return {process - earlier.process, thread - earlier.thread, wall - earlier.wall};
    }
    void operator+=(const FrameCost& more)
    {
        process += more.process;
        thread += more.thread;
        wall += more.wall;
    }
};

// The nanoseconds each of the process's threads has run, by thread id (the kernel's
// schedstat of each task: its first number).
std::map<std::string, uint64_t> threadRunTimes()
{
    std::map<std::string, uint64_t> times;
    std::error_code error;
    for (const std::filesystem::directory_entry& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream stat(task.path() / "schedstat");
        uint64_t ran = 0;
        if (stat >> ran)
            times[task.path().filename().string()] = ran;
    }
    return times;
}

// The times lavapipe's rasterising threads went to sleep (their voluntary switches), summed
// over them, and how many they are: each of the device's waits for its rasterised work wakes
// every one of them and sleeps them again, so their mean counts the waits.
std::pair<uint64_t, uint64_t> rasterSleeps()
{
    uint64_t sleeps = 0, threads = 0;
    std::error_code error;
    for (const std::filesystem::directory_entry& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (!std::getline(comm, name) || name.rfind("llvmpipe-", 0) != 0)
            continue;
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
                sleeps += std::stoull(line.substr(line.find(':') + 1));
                ++threads;
            }
    }
    return {sleeps, threads};
}

// The most nanoseconds one thread other than the calling one ran between two readings.
uint64_t busiestRun(const std::map<std::string, uint64_t>& before, const std::map<std::string, uint64_t>& after)
{
    const std::string self = std::to_string(::gettid());
    uint64_t most = 0;
    for (const auto& [task, ran] : after) {
        const auto earlier = before.find(task);
        if (task != self)
            most = std::max(most, ran - (earlier != before.end() && earlier->second <= ran ? earlier->second : 0));
    }
    return most;
}

struct Window {
    Window()
    {
        std::string reason;
        ready = window.open("Quillore", 1280, 960, reason);
    }
    qv::plat::FakeWindow window;
    bool ready = false;
};

// What the host does around the backend's frames when it places the race's models: once
// the backend has started (lends it the catalogue), after each console frame (steps its
// world, untimed, as the program's main thread does) and between a frame's hand-over and
// its present (draws the world's pose, as the pictures' thread does).
struct HostWorldSteps {
    std::function<void()> started;
    std::function<void(qv::test::GuestConsole&)> step;
    std::function<void()> pose;
};

// One frame handed to a renderer and presented, the pose drawn between when given; the CPU
// seconds it took.
FrameCost drawFrame(qv::IRenderer& renderer, const qv::test::GuestConsole& console, const qv::SceneCapture& capture,
                    const std::function<void()>& pose = {})
{
    qv::FrameInput input;
    input.frame = console.sys.frameCounter;
    input.gpu = &console.sys.gpu;
    input.capture = &capture;
    input.ram = console.sys.bus.ram.data();
    input.scratchpad = console.sys.bus.scratchpad.data();
    input.pictureWidth = 1280;
    input.pictureHeight = 960;
    const FrameCost start = FrameCost::now();
    renderer.takeFrame(input);
    if (pose)
        pose();
    renderer.present({});
    return FrameCost::now() - start;
}

// The demo's race drawn by the backend and by the console renderer, a frame an iteration;
// `buildMs` the backend's frame builder's total, when it keeps one; `worldDrawn`, when given,
// says whether the backend draws the title's world yet, and the race waits for it (three
// minutes at most) before the frames are timed; `passTimes`, when given, is asked before the
// timed frames and after them, while the backend still runs; `host`, when given, around the
// backend's frames. Both renderers are stopped before the capture they hooked goes, whichever
// way the run ends.
void runDemoFrames(benchmark::State& state, qv::IRenderer& backend, const std::function<double()>& buildMs,
                   const std::function<bool()>& worldDrawn = {}, qv::TitleModule* title = nullptr,
                   const std::function<void(bool)>& passTimes = {}, const HostWorldSteps& host = {})
{
    qv::SceneCapture capture;
    // The title, when given, is asked for its camera and car as the program's capture asks.
    capture.title = title;
    qv::test::GuestConsole console;
    console.sys.attachCapture(capture);
    Window backendWindow, consoleWindow;
    std::string reason;
    if (!backendWindow.ready || !consoleWindow.ready || !console.boot(QV_DEMO_DISC, reason)) {
        state.SkipWithError(("the demo or the window would not start: " + reason).c_str());
        return;
    }
    qv::ClassicRenderer consoleRenderer;
    struct Stopped {
        qv::IRenderer& backend;
        qv::ClassicRenderer& console;
        ~Stopped()
        {
            backend.stop();
            console.stop();
        }
    } stopped{backend, consoleRenderer};
    if (!backend.start(&backendWindow.window, reason) || !consoleRenderer.start(&consoleWindow.window, reason)) {
        state.SkipWithError(("a renderer would not start: " + reason).c_str());
        return;
    }
    if (host.started)
        host.started();
    // Start held through the intro and the title, into the race; the demo's state record
    // (tests/guest/demo/demo.h) counts the race's frames.
    constexpr uint32_t raceFrames = 0x80100000;
    console.sys.pad.buttons = 1 << 3 | 1 << 0;
    for (int i = 0; i < 250 && console.word(raceFrames) == 0; ++i)
        if (!console.runFrames(1))
            break;
    console.sys.pad.buttons = 1 << 14;
    if (console.word(raceFrames) == 0) {
        state.SkipWithError("the demo did not reach its race");
        return;
    }
    if (worldDrawn) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(3);
        while (!worldDrawn() && std::chrono::steady_clock::now() < until) {
            if (!console.runFrames(1))
                break;
            if (host.step)
                host.step(console);
            static_cast<void>(drawFrame(backend, console, capture, host.pose));
        }
        if (!worldDrawn()) {
            state.SkipWithError("the backend did not draw the demo's world");
            return;
        }
    }
    if (passTimes)
        passTimes(false);
    FrameCost backendCost, consoleCost;
    uint64_t frames = 0;
    const FrameCost runStart = FrameCost::now();
    const std::map<std::string, uint64_t> threadsAtStart = threadRunTimes();
    const std::pair<uint64_t, uint64_t> sleepsAtStart = rasterSleeps();
    for (auto _ : state) {
        state.PauseTiming();
        if (!console.runFrames(1))
            state.SkipWithError("the demo stopped");
        if (host.step)
            host.step(console);
        state.ResumeTiming();
        backendCost += drawFrame(backend, console, capture, host.pose);
        consoleCost += drawFrame(consoleRenderer, console, capture);
        ++frames;
    }
    const FrameCost run = FrameCost::now() - runStart;
    const uint64_t busiest = busiestRun(threadsAtStart, threadRunTimes());
    const std::pair<uint64_t, uint64_t> sleepsAtEnd = rasterSleeps();
    const double buildSeconds = buildMs ? buildMs() / 1000.0 : 0.0;
    if (passTimes)
        passTimes(true);
    // The console and its renderer run on this thread alone.
    const double backendSeconds = run.process - run.thread + backendCost.thread;
    const double frameSeconds = frames ? backendSeconds / double(frames) : 0.0;
    const double hostSeconds = frames ? backendCost.thread / double(frames) : 0.0;
    state.counters["frame_ms"] = frameSeconds * 1000.0;
    state.counters["host_ms"] = hostSeconds * 1000.0;
    state.counters["device_ms"] = std::max(frameSeconds - hostSeconds, 0.0) * 1000.0;
    state.counters["busiest_ms"] = frames ? double(busiest) / 1e6 / double(frames) : 0.0;
    state.counters["wall_ms"] = frames ? backendCost.wall * 1000.0 / double(frames) : 0.0;
    if (frames && sleepsAtEnd.second != 0 && sleepsAtEnd.second == sleepsAtStart.second)
        state.counters["raster_waits"] = double(sleepsAtEnd.first - sleepsAtStart.first) / double(sleepsAtEnd.second) /
                                         double(frames);
    state.counters["core_at_60"] = frameSeconds * 60.0;
    if (buildMs)
        state.counters["build_ms"] = frames ? buildSeconds * 1000.0 / double(frames) : 0.0;
    state.counters["vs_console"] = backendSeconds > 0 ? consoleCost.thread / backendSeconds : 0.0;
}

void BM_D3D11DemoFrame(benchmark::State& state)
{
    qv::D3D11Renderer backend(std::make_unique<ExecutorSetting>(state.range(0) != 0), nullptr, nullptr,
                              std::make_shared<qv::ShaderLog>());
    runDemoFrames(state, backend, [&backend] { return backend.impl().frames().buildMs(); });
}
BENCHMARK(BM_D3D11DemoFrame)->ArgName("executor")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_D3D12DemoFrame(benchmark::State& state)
{
    qv::D3D12Renderer backend(std::make_unique<ExecutorSetting>(state.range(0) != 0), nullptr, nullptr,
                              qv::plat::gfx::DxgiSetup{});
    runDemoFrames(state, backend, {});
}
BENCHMARK(BM_D3D12DemoFrame)->ArgName("executor")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(300);

// The advanced frame on the demo's world. The title names its folder within the program's own,
// so the run stands in the build folder while the renderer lives.
void BM_D3D12AdvancedWorldFrame(benchmark::State& state)
{
    const std::filesystem::path kept = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::path(QV_DEMO_TITLE).parent_path().parent_path());
    {
        const bool models = state.range(1) != 0;
        qv::DemoTitle title;
        std::string reason;
        // The profile's registry of the title's models, as the program reads it.
        if (models && !title.readDirective({"objects", "registry=models/registry.txt"}, reason)) {
            state.SkipWithError(("the title's registry: " + reason).c_str());
            return;
        }
        // The stage folders with their scenery read as model packages, as the program reads them.
        qv::SceneryPackages scenery(qv::modelPackageServices());
        qv::StageFolders folders(models ? &scenery : nullptr);
        qv::HostWorldPackages packages(qv::modelPackageServices());
        qv::HostWorld world(folders, &packages);
        qv::D3D12Renderer backend(std::make_unique<ExecutorSetting>(state.range(0) != 0),
                                  std::make_unique<AdvancedOptions>(), &title, qv::plat::gfx::DxgiSetup{});
        backend.readStagesFrom(folders);
        std::unique_ptr<qv::RegistryCatalogue> catalogue;
        qv::RendererWorldOutput output(&backend, nullptr);
        // The advanced mode's file's world, HUD and objects styles.
        const qv::test::MapSettings worldSettings(std::map<std::string, std::string>{{"modern.world", "modern"},
                                                                                     {"modern.hud", "advanced"},
                                                                                     {"modern.objects", "advanced"}});
        double refresh = 0;
        HostWorldSteps host;
        if (models) {
            catalogue = qv::makeTitleCatalogue(title, packages);
            host.started = [&backend, &catalogue] {
                backend.lendCatalogue(catalogue.get());
                backend.lendPackageViews(catalogue.get());
            };
            host.step = [&](qv::test::GuestConsole& console) {
                qv::HostWorld::Host asked;
                asked.machine = &console.sys;
                asked.title = &title;
                asked.describesWorld = true;
                asked.settings = &worldSettings;
                asked.output = &output;
                refresh = double(console.sys.frameCounter);
                world.refresh(
                    asked, [refresh] { return refresh; }, false);
            };
            // Half way from the last refresh, as the pictures' thread may draw it.
            host.pose = [&world, &refresh] { static_cast<void>(world.drawPose(refresh - 0.5)); };
        }
        // The ground renderer's line counts the frames it drew the ground into; the model
        // pass's line the models it placed.
        const auto worldDrawn = [&backend, models] {
            const std::string report = backend.info("");
            const size_t line = report.find("terrain gpu: ");
            const bool ground = line != std::string::npos &&
                                report.find("; 0 frames drawn, ", line) == std::string::npos &&
                                report.find(" frames drawn, ", line) != std::string::npos;
            unsigned placed = 0;
            return ground &&
                   (!models || (std::sscanf(backend.info("models").c_str(), "model pass: %u instance", &placed) == 1 &&
                                placed > 0));
        };
        // Each pass's device time over the timed frames, from the spans `renderer info gputime`
        // reports, a line each; the top-level total is a counter. The Vulkan commands the timed
        // frames recorded follow, a frame's of each kind.
        std::array<uint64_t, qv::test::kVulkanCalls> callsBefore{};
        const auto passTimes = [&backend, &state, &callsBefore](bool timed) {
            const char* probes = std::getenv("QV_BENCH_PROBES");
            const bool probed = probes && std::string(probes) == "1";
            const std::string report = backend.info(timed ? "gputime" : probed ? "gputime probes on" : "gputime clear");
            // The ground's passes of the first timed frame counted (vertices, primitives, pixel
            // runs, samples passed), printed after the spans.
            const std::string counted = backend.info("pipeline");
            if (!timed) {
                callsBefore = qv::test::vulkanCalls();
                return;
            }
            std::printf("vulkan commands a frame: %s\n",
                        qv::test::vulkanCallsLine(callsBefore, qv::test::vulkanCalls(), state.iterations()).c_str());
            const std::vector<qv::bench::PassTime> passes = qv::bench::passTimesOf(report);
            std::printf("%s", qv::bench::passTable(passes).c_str());
            // The probes' lines, when they were asked for, follow the table as the report gives them.
            const size_t probeLines = report.find("\nprobes, ");
            if (probeLines != std::string::npos)
                std::printf("%s", report.c_str() + probeLines + 1);
            if (counted.find("ground pipeline, frame ") != std::string::npos)
                std::printf("%s", counted.c_str());
            // The trees the forest's cull kept in each bucket and what its gates let through, as
            // the last frame read them back.
            const std::string world = backend.info("frame");
            const size_t trees = world.find("      trees: ");
            const size_t gates = world.find("      the cull's gates: ", trees);
            if (trees != std::string::npos && gates != std::string::npos)
                std::printf("%s", world.substr(trees, world.find('\n', gates) + 1 - trees).c_str());
            // What the models' occlusion was drawn over, as the model pass's report says it.
            const std::string models = backend.info("models");
            const size_t screen = models.find("  screen: ");
            if (screen != std::string::npos)
                std::printf("%s", models.substr(screen, models.find('\n', screen) + 1 - screen).c_str());
            for (const qv::bench::PassTime& pass : passes)
                if (pass.label == "top-level total")
                    state.counters["gpu_ms"] = pass.mean;
        };
        runDemoFrames(state, backend, {}, worldDrawn, &title, passTimes, host);
        backend.lendCatalogue(nullptr);
        backend.lendPackageViews(nullptr);
    }
    std::filesystem::current_path(kept);
}
BENCHMARK(BM_D3D12AdvancedWorldFrame)
    ->ArgNames({"executor", "models"})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(120);

} // namespace
