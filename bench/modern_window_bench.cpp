// What a user of the modern mode sees, from the game's vblank to the picture in the window's
// pixels: the demo's race on its own world, drawn by the Direct3D 11 backend through the Vulkan
// executor into an SDL window under SDL's off-screen driver, at the run's window size (the
// program's 1280 × 960, and 960 × 720), with the pictures' thread on as a run has it; at
// 1280 × 960 also with the sun's light (`modern.sun = light`: its bloom, shafts and composite).
//
// Each iteration is one vblank of the program's own path: the console runs its frame, then
// the frame pipeline paces the vblank as the program's slice hook has it (the renderer taken
// back from the pictures' thread, the world stepped, the frame taken by the renderer, the
// pictures lent, the tick waited for on the real clock), while the pictures' thread poses,
// draws and presents through the swap chain into the window. The figures come from the
// program's own records (the vblank's times, the present lines, the backend's totals) and
// from the window, which times its copy of the picture into its pixels. The console runs the
// demo on the interpreter, slower than the program's lifted code: its frame is given apart
// (console_ms), and the vblanks it makes late are the interpreter's, not the pictures'.
//
//
//   game_fps        vblanks begun a second (60 when the game keeps its clock)
//   shown_per_s     pictures that reached the window's pixels a second
//   to_window_ms    from the start of a vblank's pacing to the first picture in the window after it
//   console_ms      the console's own frame (the game's code), on the main thread
//   recall_ms       the main thread waiting for the pictures' thread to give the renderer back
//   world_ms        the world's step at the vblank
//   build_ms        the frame taken by the renderer (the frame builder's scene and its flush)
//   tick_wait_ms    the pacing's wait for the next tick
//   pose_ms         the world posed for a picture on the pictures' thread
//   presents_per_s  the world's pictures the pictures' thread presented a second
//   executor_ms     the frame's drawing recorded and handed to the device, a present
//   device_ms       lavapipe's time for a picture (the device's timestamps)
//   device_cpu_ms   the CPU time of lavapipe's and the executor's threads, a picture
//   pictures_cpu_ms the pictures' thread's CPU time, a picture
//   present_ms      the swap chain's present, the window copy left out
//   copy_ms         the picture copied into the window's pixels and the window told to show it
//   late_ticks      vblanks whose work ran past their tick, in the timed run
//   gpu_NAME_ms     lavapipe's time a picture in each of the backend's measured spans (scene,
//                   models, smoke, terrain, scene depth, composite: `renderer info gputime`,
//                   the nested spans inside the scene's), printed as a table after the run too

#include "gpu_pass_times.h"
#include "test_paths.h"

#include "app/display/presentation.h"
#include "app/pacing/frame_pipeline.h"
#include "app/pacing/pace_record.h"
#include "app/pacing/paced_world.h"
#include "app/pacing/vblank_host.h"
#include "app/pictures/host_pictures.h"
#include "app/settings/backend_settings_source.h"
#include "app/settings/graphics_settings.h"
#include "app/settings/renderer_settings_source.h"
#include "app/settings/settings_tables.h"
#include "app/startup/model_package_files.h"
#include "app/startup/registry_catalogue.h"
#include "app/startup/scenery_packages.h"
#include "app/startup/title_catalogue.h"
#include "app/startup/world_output_adapter.h"
#include "app/startup/world_packages.h"
#include "console/guest_console.h"
#include "core/demo_title.h"
#include "core/title_profile.h"
#include "platform/clock.h"
#include "platform/gfx/dxgi_adapter.h"
#include "platform/window_sdl.h"
#include "render/capture/scene_capture.h"
#include "render/d3d11/d3d11_impl.h"
#include "render/d3d11/d3d11_renderer.h"
#include "render/shaders/shader_log.h"
#include "world/host/host_world.h"
#include "world/stage/stage_folders.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace {

double msBetween(int64_t from, int64_t to)
{
    return double(to - from) / 1e6;
}

// The CPU seconds of the process's threads: the pictures' thread's, and all the others' but
// the calling thread's (lavapipe's threads and the executor's, which draw the device's work).
struct ThreadSeconds {
    double pictures = 0;
    double device = 0;
    static ThreadSeconds now()
    {
        ThreadSeconds out;
        const std::string self = std::to_string(::gettid());
        const double tick = double(::sysconf(_SC_CLK_TCK));
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            const std::string id = task.path().filename().string();
            std::ifstream stat(task.path() / "stat");
            const std::string text{std::istreambuf_iterator<char>(stat), std::istreambuf_iterator<char>()};
            // The fields after the name, which is in brackets: user time is field 14, system time 15.
            const size_t close = text.rfind(')');
            if (id == self || close == std::string::npos)
                continue;
            std::istringstream fields(text.substr(close + 2));
            std::string field;
            double seconds = 0;
            for (int index = 3; index <= 15 && fields >> field; ++index)
                if (index >= 14)
                    seconds += std::strtod(field.c_str(), nullptr) / tick;
            const std::string name = text.substr(text.find('(') + 1, close - text.find('(') - 1);
            (name == "pictures" ? out.pictures : out.device) += seconds;
        }
        return out;
    }
};

// The SDL window, timing its copy of each picture into its pixels and noting when the first
// picture after a mark reached them.
class TimedWindow final : public qv::plat::SdlWindow {
public:
    bool lendPicture(qv::plat::LentPicture& lent) override
    {
        lentAt_ = qv::plat::monotonicNs();
        return SdlWindow::lendPicture(lent);
    }
    void showLentPicture() override
    {
        SdlWindow::showLentPicture();
        shown(lentAt_);
    }
    void present(const qv::plat::Surface& picture) override
    {
        const int64_t start = qv::plat::monotonicNs();
        SdlWindow::present(picture);
        shown(start);
    }

    // From now on, the next picture shown counts as this mark's; the ns from the mark before to
    // its first picture shown, -1 when none was.
    int64_t mark(int64_t at)
    {
        const int64_t before = markNs_.exchange(at);
        const int64_t first = firstNs_.exchange(0);
        return before > 0 && first > before ? first - before : -1;
    }

    std::atomic<uint64_t> shows{0};
    std::atomic<int64_t> copyNs{0};

private:
    void shown(int64_t start)
    {
        const int64_t end = qv::plat::monotonicNs();
        copyNs += end - start;
        ++shows;
        int64_t none = 0;
        if (end > markNs_.load())
            firstNs_.compare_exchange_strong(none, end);
    }

    int64_t lentAt_ = 0;
    std::atomic<int64_t> markNs_{0};
    std::atomic<int64_t> firstNs_{0};
};

// The performance record the pacing writes into, summed; the pictures' thread writes its
// presents while the main thread writes the vblanks.
class SummedRecord final : public qv::PaceRecord {
public:
    struct Sums {
        uint64_t vblanks = 0;
        double worldMs = 0, buildMs = 0, recallMs = 0;
        uint64_t paces = 0, lateTicks = 0;
        double waitedMs = 0;
        uint64_t worldPresents = 0, gpuCount = 0;
        double presentMs = 0, gpuMs = 0;
    };

    void writeEvent(uint64_t, double, const std::string&) override {}
    void writeKindLine(char, uint64_t, double, const std::string&) override {}
    void setNote(const std::string&, const std::string&) override {}
    void writePace(uint64_t, double, double, double waitedMs, bool lateTick, bool, double, double) override
    {
        const std::lock_guard<std::mutex> hold(mutex_);
        ++sums_.paces;
        sums_.waitedMs += waitedMs;
        sums_.lateTicks += lateTick ? 1 : 0;
    }
    void writePresent(const qv::PresentLine& line) override
    {
        if (!line.world)
            return;
        const std::lock_guard<std::mutex> hold(mutex_);
        ++sums_.worldPresents;
        sums_.presentMs += line.presentMs;
        if (line.gpuMs >= 0) {
            sums_.gpuMs += line.gpuMs;
            ++sums_.gpuCount;
        }
    }
    void writeHostWork(const qv::VblankTimes& times) override
    {
        const std::lock_guard<std::mutex> hold(mutex_);
        ++sums_.vblanks;
        sums_.worldMs += times.worldStepMs;
        sums_.buildMs += times.drawMs;
        sums_.recallMs += std::max(times.lendWaitMs, 0.0);
    }
    Sums take()
    {
        const std::lock_guard<std::mutex> hold(mutex_);
        const Sums out = sums_;
        sums_ = Sums{};
        return out;
    }

private:
    std::mutex mutex_;
    Sums sums_;
};

// The demo's race as the program's host holds it: the console, the title and its world, the
// Direct3D 11 backend in the modern mode's preset, the pictures and the frame pipeline.
struct ModernRace final : qv::VblankHost, qv::PacedWorld {
    qv::DemoTitle title;
    qv::TitleProfile profile;
    qv::SceneryPackages scenery{qv::modelPackageServices()};
    qv::StageFolders folders{&scenery};
    qv::HostWorldPackages packages{qv::modelPackageServices()};
    qv::HostWorld world{folders, &packages};
    qv::RendererWorldOutput output;
    qv::test::GuestConsole console;
    qv::SceneCapture capture;
    qv::GraphicsSettings settings;
    std::unique_ptr<qv::BackendSettingsSource> worldSettings;
    std::unique_ptr<qv::RegistryCatalogue> catalogue;
    TimedWindow window;
    qv::Presentation set;
    qv::D3D11Renderer* renderer = nullptr;
    SummedRecord record;
    qv::FramePipeline pipeline;
    std::unique_ptr<qv::HostPictures> pictures;
    int32_t width = 0, height = 0;
    // The poses the pictures' thread drew and their time.
    std::atomic<int64_t> poseNs{0};
    std::atomic<uint64_t> poses{0};
    // From each vblank's pacing to its first picture in the window, summed over the vblanks whose
    // pictures reached it.
    int64_t toWindowNs = 0;
    uint64_t reachedWindow = 0;

    bool start(int32_t w, int32_t h, bool sunLight, std::string& reason)
    {
        width = w;
        height = h;
        profile.titleModule = &title;
        if (!profile.read(qv::titleProfilePath(&title, qv::DemoTitle::serial), &reason))
            return false;
        qv::SettingPairs preset;
        static_cast<void>(qv::modePreset("modern", preset));
        for (const auto& [key, value] : preset)
            settings.values[key] = value;
        settings.values["modern.objects"] = "modern";
        if (sunLight)
            settings.values["modern.sun"] = "light";
        settings.values["renderer.thread"] = "on";
        settings.values["renderer.executor"] = "on";
        worldSettings = std::make_unique<qv::BackendSettingsSource>(settings);

        capture.title = &title;
        console.sys.attachCapture(capture);
        if (!console.boot(QV_DEMO_DISC, reason))
            return false;
        if (!window.open("Quillore", width, height, reason))
            return false;
        window.show();

        auto made = std::make_unique<qv::D3D11Renderer>(std::make_unique<qv::BackendSettingsSource>(settings),
                                                        std::make_unique<qv::RendererSettingsSource>(settings), &title,
                                                        std::make_shared<qv::ShaderLog>(),
                                                        [] { return qv::plat::gfx::DxgiFactory::create(); });
        made->readStagesFrom(folders);
        made->readWorldFrom(world);
        // As the host's renderer set has it before the backend starts: the engine's world drawn.
        made->setModernWorld(true);
        made->setAdvancedStage(true);
        made->takeTitleRules(profile.anchorRules, profile.feedbackPictures);
        renderer = made.get();
        set.windowHandle = &window;
        set.add(std::move(made));
        std::string error;
        if (!set.selectByName("d3d11", &error)) {
            reason = "the Direct3D 11 backend would not start: " + error;
            return false;
        }
        set.current()->show();
        catalogue = qv::makeTitleCatalogue(title, packages);
        renderer->lendCatalogue(catalogue.get());
        output.use(renderer, nullptr);

        qv::HostPictures::Reach reach;
        reach.frameCounter = [this] { return console.sys.frameCounter; };
        reach.pose = [this](double at) {
            const int64_t start = qv::plat::monotonicNs();
            const bool posed = world.drawPose(at);
            poseNs += qv::plat::monotonicNs() - start;
            ++poses;
            return posed;
        };
        reach.dataEnd = [this] { return world.dataEnd(); };
        pictures = std::make_unique<qv::HostPictures>(settings, set, reach);
        pipeline.attach(*this, set, &record, this);
        pipeline.attachPictures(pictures.get());
        return true;
    }

    ~ModernRace() override
    {
        if (pictures)
            pictures->end();
        if (renderer)
            renderer->lendCatalogue(nullptr);
        for (auto& r : set.renderers)
            r->stop();
    }

    // One vblank: the console's frame, then the vblank's pacing; the ns its console took.
    int64_t vblank(uint16_t buttons, bool& ran)
    {
        console.sys.pad.buttons = buttons;
        const int64_t start = qv::plat::monotonicNs();
        ran = console.runFrames(1);
        const int64_t paced = qv::plat::monotonicNs();
        // The vblank before's pictures were all shown by now: its pictures' thread ran while the
        // console made this frame.
        if (const int64_t toWindow = window.mark(paced); toWindow >= 0) {
            toWindowNs += toWindow;
            ++reachedWindow;
        }
        pipeline.markFrame(console.sys.frameCounter, 0.0);
        qv::PublishedFrame published;
        published.frame = console.sys.frameCounter;
        published.input.frame = console.sys.frameCounter;
        published.input.gpu = &console.sys.gpu;
        published.input.capture = &capture;
        published.input.ram = console.sys.bus.ram.data();
        published.input.scratchpad = console.sys.bus.scratchpad.data();
        published.input.pictureWidth = width;
        published.input.pictureHeight = height;
        published.hasCommands = true;
        pipeline.paceVblank(published);
        return paced - start;
    }

    // The host's side of the vblank.
    bool worldByEngine(qv::IRenderer& r) override { return profile.describesWorld && r.supports("stage"); }
    qv::VrrState askVrr() override { return qv::VrrState::Unanswered; }
    bool coversItsMonitor() override { return false; }
    void noteSound(bool) override {}
    std::string driverWordText() override { return {}; }
    std::string timingsText() override { return {}; }
    void notePerfState(const std::string&, bool) override {}

    // The world as the program's refresh steps it.
    double step(const std::function<double()>& worldTime, bool scheduled) override
    {
        qv::HostWorld::Host host;
        host.machine = &console.sys;
        host.title = &title;
        host.describesWorld = profile.describesWorld;
        host.settings = worldSettings.get();
        host.output = &output;
        world.refresh(host, worldTime, scheduled);
        return world.stepTime();
    }
    double timeline() override { return double(console.sys.frameCounter); }
};

void BM_ModernRaceToWindow(benchmark::State& state)
{
    // The window in memory, as a run's on a display less the X server's copy.
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const std::filesystem::path kept = std::filesystem::current_path();
    // The title names its folder within the program's own.
    std::filesystem::current_path(std::filesystem::path(QV_DEMO_TITLE).parent_path().parent_path());
    {
        ModernRace race;
        std::string reason;
        if (!race.start(int32_t(state.range(0)), int32_t(state.range(1)), state.range(2) != 0, reason)) {
            state.SkipWithError(("the race would not start: " + reason).c_str());
            std::filesystem::current_path(kept);
            return;
        }
        // Start (with Select, no music) through the intro and the title into the race, then the
        // throttle held; the demo's state record counts the race's frames.
        constexpr uint32_t raceFrames = 0x80100000;
        constexpr uint16_t throttle = 1 << 14;
        bool ran = true;
        for (int i = 0; i < 600 && ran && race.console.word(raceFrames) == 0; ++i)
            race.vblank(1 << 3 | 1 << 0, ran);
        // The race's world drawn and its models loaded: a few seconds of the race.
        for (int i = 0; i < 600 && ran; ++i)
            race.vblank(throttle, ran);
        if (!ran || race.console.word(raceFrames) == 0 || !race.world.worldDrawn()) {
            state.SkipWithError("the demo did not reach its race on its world");
            std::filesystem::current_path(kept);
            return;
        }

        qv::D3D11Renderer::Impl& impl = race.renderer->impl();
        static_cast<void>(race.record.take());
        race.pictures->recall("the bench's count");
        static_cast<void>(race.renderer->info("gputime clear"));
        const uint64_t showsBefore = race.window.shows.load();
        const int64_t copyBefore = race.window.copyNs.load();
        const int64_t poseBefore = race.poseNs.load();
        const uint64_t posesBefore = race.poses.load();
        const double drawBefore = impl.frames().drawMs();
        int64_t consoleNs = 0;
        uint64_t vblanks = 0;
        const int64_t toWindowBefore = race.toWindowNs;
        const uint64_t reachedBefore = race.reachedWindow;
        const ThreadSeconds threadsBefore = ThreadSeconds::now();
        const int64_t runStart = qv::plat::monotonicNs();
        for (auto _ : state) {
            consoleNs += race.vblank(throttle, ran);
            ++vblanks;
            if (!ran)
                state.SkipWithError("the demo stopped");
        }
        race.pictures->recall("the bench's count");
        const double seconds = msBetween(runStart, qv::plat::monotonicNs()) / 1000.0;
        // The device's time by span over the timed pictures, while the renderer is the bench's.
        const std::vector<qv::bench::PassTime> passes = qv::bench::passTimesOf(race.renderer->info("gputime"));
        const ThreadSeconds threadsAfter = ThreadSeconds::now();
        const SummedRecord::Sums sums = race.record.take();
        const uint64_t shows = race.window.shows.load() - showsBefore;
        const double copyMs = double(race.window.copyNs.load() - copyBefore) / 1e6;
        const auto per = [](double total, uint64_t n) { return n ? total / double(n) : 0.0; };

        const double executorMs = impl.frames().drawMs() - drawBefore;
        state.counters["game_fps"] = seconds > 0 ? double(vblanks) / seconds : 0.0;
        state.counters["presents_per_s"] = seconds > 0 ? double(sums.worldPresents) / seconds : 0.0;
        state.counters["shown_per_s"] = seconds > 0 ? double(shows) / seconds : 0.0;
        state.counters["to_window_ms"] = per(double(race.toWindowNs - toWindowBefore) / 1e6,
                                             race.reachedWindow - reachedBefore);
        state.counters["console_ms"] = per(double(consoleNs) / 1e6, vblanks);
        state.counters["recall_ms"] = per(sums.recallMs, sums.vblanks);
        state.counters["world_ms"] = per(sums.worldMs, sums.vblanks);
        state.counters["build_ms"] = per(sums.buildMs, sums.vblanks);
        state.counters["tick_wait_ms"] = per(sums.waitedMs, sums.paces);
        state.counters["pose_ms"] = per(double(race.poseNs.load() - poseBefore) / 1e6, race.poses.load() - posesBefore);
        state.counters["executor_ms"] = per(executorMs, sums.worldPresents);
        state.counters["device_ms"] = per(sums.gpuMs, sums.gpuCount);
        state.counters["device_cpu_ms"] = per((threadsAfter.device - threadsBefore.device) * 1000.0,
                                              sums.worldPresents);
        state.counters["pictures_cpu_ms"] = per((threadsAfter.pictures - threadsBefore.pictures) * 1000.0,
                                                sums.worldPresents);
        // A present's time holds the frame's drawing and the window's copy: each is a figure of its own.
        state.counters["present_ms"] = per(sums.presentMs - copyMs - executorMs, sums.worldPresents);
        state.counters["copy_ms"] = per(copyMs, shows);
        state.counters["late_ticks"] = double(sums.lateTicks);
        std::printf("%s", qv::bench::passTable(passes).c_str());
        for (const qv::bench::PassTime& pass : passes)
            if (pass.measured && pass.label != "top-level total") {
                std::string name = "gpu_" + pass.label + "_ms";
                std::replace(name.begin(), name.end(), ' ', '_');
                state.counters[name] = pass.mean;
            }
    }
    std::filesystem::current_path(kept);
}
BENCHMARK(BM_ModernRaceToWindow)
    ->ArgNames({"width", "height", "sun_light"})
    ->Args({1280, 960, 0})
    ->Args({1280, 960, 1})
    ->Args({960, 720, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(600)
    ->UseRealTime();

} // namespace
