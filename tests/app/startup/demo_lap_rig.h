#pragma once
// Laps of the demo's race in one display mode, as the program runs them: the settings of the
// mode's preset read by the backend, the demo's profile and the catalogue of its models, the
// stage folders and the host's world stepping each refresh, and the pads replayed frame by
// frame from a recording of a player's laps through the input history's replay (the
// machine's fingerprints checked against the recording's). One drive serves every check of
// its lap: at points spread round the lap the picture is read back from the device and held
// against the console's own picture of the same frame.
#include "demo_lap_picture.h"
#include "demo_lap_recording.h"

#include "app/input/input_recorder.h"
#include "app/settings/backend_settings_source.h"
#include "app/settings/graphics_settings.h"
#include "app/settings/renderer_settings_source.h"
#include "app/settings/settings_tables.h"
#include "app/startup/model_package_files.h"
#include "app/startup/registry_catalogue.h"
#include "app/startup/scenery_packages.h"
#include "app/startup/structure_models.h"
#include "app/startup/title_catalogue.h"
#include "app/startup/world_output_adapter.h"
#include "app/startup/world_packages.h"
#include "console/demo_intro.h"
#include "console/guest_console.h"
#include "core/demo_title.h"
#include "core/game_camera.h"
#include "core/title_profile.h"
#include "platform/gfx/d3d12_entry.h"
#include "platform/gfx/dxgi_adapter.h"
#include "platform/window_fake.h"
#include "render/capture/scene_capture.h"
#include "render/d3d11/d3d11_renderer.h"
#include "render/d3d12/d3d12_renderer.h"
#include "render/frame_input.h"
#include "render/shaders/shader_log.h"
#include "temp_folder.h"
#include "test_paths.h"
#include "world/host/host_world.h"
#include "world/stage/stage_folders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace qv::test {

enum class LapMode { modernD3D11, modernD3D12, advancedD3D12 };

// A point of the lap where the picture is checked: how far round (in the course's stretches
// since the lap's start), the race's lap and the time into it, and the samples the picture is
// drawn with.
struct LapPoint {
    int progress = 0;
    uint32_t raceFrame = 0, lap = 0, stretch = 0, lapFrames = 0;
    uint32_t msaa = 1;
    // The share of the ground below the horizon beside the course that is water.
    double water = 0.0;
    // The share of the sky above the horizon that is lit and bluer than it is red.
    double atmosphereSky = 0.0;
    // The sun where the console draws its disc.
    SunLook sun;
    // The share of the ground below the horizon beside the course that is lit.
    double litGround = 0.0;
    // The share of the backdrop about the horizon that shows trees.
    double trees = 0.0;
    // The depth topic's answer on the road just ahead of the car.
    std::string roadDepth;

    std::string text() const
    {
        char line[160];
        std::snprintf(line, sizeof line,
                      "at %d stretches round (lap %u at %u:%05.2f, race frame %u, stretch %u, MSAA %ux)", progress,
                      lap + 1, lapFrames / 3600, double(lapFrames % 3600) / 60.0, raceFrame, stretch, msaa);
        return line;
    }
};

class DemoLapRig : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suiteFolder = std::make_unique<TempFolder>("demo_lap");
        recording = *suiteFolder / "laps.psxinput";
        if (!makeLapRecording(recording, recordingError))
            recording.clear();
    }
    static void TearDownTestSuite() { suiteFolder.reset(); }

    void SetUp() override
    {
        ASSERT_FALSE(recording.empty()) << "the player's recording: " << recordingError;
        std::string reason;
        ASSERT_TRUE(window.open("Quillore", 320, 240, reason)) << reason;
        window.clientWidth = 320;
        window.clientHeight = 240;
        kept = std::filesystem::current_path();
    }
    void TearDown() override
    {
        if (renderer) {
            renderer->lendCatalogue(nullptr);
            renderer->stop();
        }
        renderer.reset();
        output.reset();
        std::filesystem::current_path(kept);
    }

    // The program's folder the title names its stage within: the build's own, or a copy of
    // its title's folder whose stage stands on a second ground folder, written by
    // tools/lap_ground.py.
    static std::filesystem::path buildFolder()
    {
        return std::filesystem::path(QV_DEMO_TITLE).parent_path().parent_path();
    }
    void secondGroundFolder(std::filesystem::path& folder)
    {
        namespace fs = std::filesystem;
        folder = *suiteFolder / "second";
        const fs::path title = folder / "title" / DemoTitle::serial;
        fs::remove_all(folder);
        fs::create_directories(title);
        fs::copy(QV_DEMO_TITLE, title, fs::copy_options::recursive);
        fs::remove_all(title / "stage" / "ground");
        const std::string command = std::string("python3 '") + QV_SOURCE_DIR + "/tools/lap_ground.py' '" +
                                    QV_SOURCE_DIR + "/tests/guest/demo/demo.h' '" +
                                    (title / "stage" / "ground").string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    // The mode's renderer made and started over the mode's preset as the program's settings
    // give it, lent the title's catalogue, the stage folders and the host's world.
    // What the player's mode file adds over the preset is given in added.
    void startRenderer(LapMode mode, const std::filesystem::path& programFolder, const SettingPairs& added = {})
    {
        std::filesystem::current_path(programFolder);
        std::string reason;
        profile.titleModule = &title;
        ASSERT_TRUE(profile.read(titleProfilePath(&title, DemoTitle::serial), &reason)) << reason;
        ASSERT_TRUE(profile.describesWorld);
        SettingPairs preset;
        ASSERT_TRUE(modePreset(mode == LapMode::advancedD3D12 ? "advanced" : "modern", preset));
        for (const auto& [key, value] : preset)
            settings.values[key] = value;
        for (const auto& [key, value] : added)
            settings.values[key] = value;
        catalogue = makeTitleCatalogue(title, packages);
        if (mode == LapMode::modernD3D11) {
            auto made = std::make_unique<D3D11Renderer>(std::make_unique<BackendSettingsSource>(settings),
                                                        std::make_unique<RendererSettingsSource>(settings), &title,
                                                        std::make_shared<ShaderLog>());
            made->readStagesFrom(folders);
            made->readWorldFrom(world);
            renderer = std::move(made);
        } else {
            auto made = std::make_unique<D3D12Renderer>(
                std::make_unique<BackendSettingsSource>(settings), std::make_unique<RendererSettingsSource>(settings),
                &title, std::make_unique<plat::gfx::D3d12Entry>(plat::gfx::DxgiSetup{}, plat::gfx::D3d12Config{}),
                *suiteFolder / "cache");
            made->readStagesFrom(folders);
            made->readStructuresWith(readGroundStructures);
            renderer = std::move(made);
        }
        ASSERT_TRUE(renderer->start(&window, reason)) << reason;
        renderer->lendCatalogue(catalogue.get());
        renderer->lendPackageViews(catalogue.get());
        output = std::make_unique<RendererWorldOutput>(renderer.get(), nullptr);
        renderer->setModernWorld(true);
        renderer->setAdvancedStage(renderer->supports("stage"));
        renderer->takeTitleRules(profile.anchorRules, profile.feedbackPictures);
        d3d11 = mode == LapMode::modernD3D11;
    }

    // The paint of the car's model, as its package gives it, shown for display.
    void carPaint(Rgb& paint)
    {
        const RegistryEntry* car = catalogue->entryForName("car");
        ASSERT_NE(car, nullptr) << "the registry's car";
        const ModelPackages::Entry package = packages.requestPackage(car->modernPackage);
        ASSERT_EQ(package->wait(std::chrono::seconds(60)), 1) << package->error;
        ASSERT_TRUE(package->asset && !package->asset->materials.empty());
        const float* factor = package->asset->materials[0].material.baseColorFactor;
        for (size_t k = 0; k < 3; ++k)
            paint[k] = int(std::lround(255.0 * std::pow(double(factor[k]), 1.0 / 2.2)));
    }

    // One refresh: the pad of the recording's frame replayed, the console's frame run and,
    // once the race runs, the host's world stepped and, when `drawn`, the frame handed over,
    // drawn and presented (a frame not drawn is one the program's pictures thread, still
    // busy with the one before, lets go by).
    void frame(bool drawn)
    {
        PadState pad;
        recorder.recordFrame(console.sys.frameCounter, pad, machineFingerprint(&console.sys));
        console.sys.pad.buttons = pad.buttons;
        for (int i = 0; i < 4; ++i)
            console.sys.pad.sticks[i] = pad.axes[i];
        earlierDraws = console.sys.gpu.publishedDraws;
        ASSERT_TRUE(console.runFrames(1)) << console.sys.cpu.errorText;
        if (console.word(demoStateRecord) == 0)
            return;
        HostWorld::Host host;
        host.machine = &console.sys;
        host.title = &title;
        host.describesWorld = profile.describesWorld;
        host.settings = &worldSettings;
        host.output = output.get();
        const double at = double(console.sys.frameCounter);
        world.refresh(
            host, [at] { return at; }, false);
        if (!drawn)
            return;
        FrameInput input;
        input.frame = ++frames;
        input.gpu = &console.sys.gpu;
        input.capture = &capture;
        input.offscreen = d3d11;
        // Handed as the program hands a frame whose world the engine draws to a pictures thread
        // that poses that world: the refresh's own picture is presented before its poses.
        input.worldByEngine = posedByThread;
        input.worldPosed = posedByThread;
        renderer->takeFrame(input);
        renderer->flush();
        renderer->forgetFrame();
        renderer->present(PresentAsk{});
    }

    // A drive over the built ground, lit by its sun: the green car's shaded faces come near the
    // meadow's green beside it, in hue and in its channels' proportions, so only its lit half
    // shows the paint; and by the start, from stretch 46 to 4, less of it is lit than elsewhere
    // round the lap (a 46% share at stretch 4, 37% at 46), so its points begin at stretch 10.
    void overBuiltGround()
    {
        carShare = 0.4;
        firstPoint = 10;
    }

    // The row of the horizon in the console's picture: where the race's camera sees a level
    // line far ahead (its projection 256 about the picture's middle row 120).
    int horizonRow()
    {
        WorldCameraAnswer view;
        if (!title.gameCamera(console.sys.bus, view) || !view.hasRotation)
            return 120;
        const float* r = view.rotation;
        const double across = std::hypot(double(r[6]), double(r[8]));
        const double fx = r[6] / across, fz = r[8] / across;
        const double y = r[3] * fx + r[5] * fz, z = r[6] * fx + r[8] * fz;
        return int(std::lround(120.0 + 256.0 * y / z));
    }

    // Every check of a point against the console's picture of its frame.
    void checkPoint(const LapPoint& point, const Rgb& paint)
    {
        std::vector<uint32_t> picture;
        uint32_t width = 0, height = 0;
        ASSERT_TRUE(renderer->readPicture(picture, width, height)) << point.text();
        ASSERT_EQ(size_t(width) * height, picture.size());
        // The picture on display is of the frame drawn before the last: the console shows a
        // frame the refresh after it drew it.
        const Gpu& gpu = console.sys.gpu;
        const bool latestShown = !gpu.publishedDraws.empty() &&
                                 gpu.publishedDraws[0].vertices[0].y >= int(gpu.publishedDisplay.startY) &&
                                 gpu.publishedDraws[0].vertices[0].y < int(gpu.publishedDisplay.startY) + 240;
        const LapPicture at(gpu, latestShown ? gpu.publishedDraws : earlierDraws, picture, width, height);
        const int horizon = horizonRow();
        const std::array<int, 4> car = at.carBox();
        ASSERT_GT(car[2] - car[0], 16) << "the console's car on display " << point.text();
        ASSERT_GT(car[3] - car[1], 16) << "the console's car on display " << point.text();
        const std::string where = point.text() + ", the console's car at " + std::to_string(car[0]) + "," +
                                  std::to_string(car[1]) + ".." + std::to_string(car[2]) + "," +
                                  std::to_string(car[3]) + " of the console's picture, the horizon at row " +
                                  std::to_string(horizon) + ": ";
        const LapTally under = consoleRoadTally(at, car);
        EXPECT_TRUE(under.holds(0.95, 40)) << where << "the console's road under the car: " << under.text();
        const LapTally road = roadTally(at, car);
        EXPECT_TRUE(road.holds(0.9, 40)) << where << "the road's grey under and just ahead of the car: " << road.text();
        const LapTally right = nearRightRoadTally(at, car);
        EXPECT_TRUE(right.looked < 40 || right.holds(0.9, 40))
            << where << "the road right of the car to the picture's edge: " << right.text();
        const Rgb ground = groundColour(at, horizon);
        const LapTally body = carTally(at, car, paint, ground);
        EXPECT_TRUE(body.holds(carShare, 40))
            << where << "the car's model where the console draws its car: " << body.text();
        const LapTally sky = skyTally(at, horizon);
        EXPECT_TRUE(sky.holds(0.5, 100)) << where << "the sky above the horizon: " << sky.text();
        const LapTally below = groundTally(at, horizon);
        EXPECT_TRUE(below.holds(0.9, 100)) << where << "the ground below the horizon: " << below.text();
        const LapTally seams = seamTally(at, car, ground, horizon);
        EXPECT_LE(seams.looked - seams.passed, seams.looked / 10000)
            << where << "the ground through the road's joins: " << seams.text();
        const HudTallies hud = hudTallies(at);
        EXPECT_TRUE(hud.text.holds(0.9, 100)) << where << "the HUD's text as the console draws it: " << hud.text.text();
        EXPECT_TRUE(hud.around.holds(0.9, 100))
            << where << "round the HUD's text, none of its colour: " << hud.around.text();
        const LapTally water = waterTally(at, horizon);
        checked.push_back(point);
        checked.back().water = double(water.passed) / double(std::max<uint64_t>(water.looked, 1));
        const LapTally lit = atmosphereSkyTally(at, horizon);
        checked.back().atmosphereSky = double(lit.passed) / double(std::max<uint64_t>(lit.looked, 1));
        checked.back().sun = sunLook(at);
        const LapTally litGround = litGroundTally(at, horizon);
        checked.back().litGround = double(litGround.passed) / double(std::max<uint64_t>(litGround.looked, 1));
        const LapTally trees = treeTally(at, horizon, ground);
        checked.back().trees = double(trees.passed) / double(std::max<uint64_t>(trees.looked, 1));
        const int roadX = int(gpu.publishedDisplay.startX) + (car[0] + car[2]) / 2;
        const int roadY = int(gpu.publishedDisplay.startY) + std::max(car[1] - 6, 0);
        checked.back().roadDepth = renderer->info("depth " + std::to_string(roadX) + " " + std::to_string(roadY));
    }

    // The course's stretch the points of a lap are counted from. The start gantry stands over
    // stretch 0, and just past it the race's camera passes under its timing board: the console
    // drops the board's faces as their corners come too near the camera or off its screen range while the
    // board's model stays on show over the sky, so no point falls on stretches 0 to 2.
    static constexpr int kFirstPointStretch = 4;

    // The recording replayed from boot: the race started, the car standing on the grid until
    // the renderer has built its world and says it waits for nothing, then round the course;
    // once the world is ready, a point on every `every`th stretch from the car's next pass of
    // `firstPoint`, so that a drive of a few points sees the same stretches however long
    // the world took (a loaded machine readies it later in the lap), `points` of them, the last
    // `at4x` drawn with four samples a pixel. Once the world is ready, one frame in `drawEvery`
    // is drawn on the way, and every frame of the two stretches before a point.
    void driveLap(int points, int every, int at4x, uint32_t drawEvery = 1)
    {
        std::string reason;
        ASSERT_TRUE(recorder.readRecording(recording, reason)) << reason;
        capture.title = &title;
        console.sys.attachCapture(capture);
        ASSERT_TRUE(console.boot(QV_DEMO_DISC, reason)) << reason;
        Rgb paint{};
        ASSERT_NO_FATAL_FAILURE(carPaint(paint));
        uint32_t quiet = 0, lap = 0, lapStart = 0, stretch = 0;
        int progress = -1, next = every;
        while (int(checked.size()) < points) {
            ASSERT_FALSE(recorder.replayEnded)
                << "the recording ended " << checked.size() << " points into the lap; the renderer ready "
                << (progress < 0 ? "never" : "at race frame " + std::to_string(readyFrame)) << ": " << reason;
            ASSERT_NO_FATAL_FAILURE(
                frame(progress < 0 || progress + 2 >= next || console.sys.frameCounter % drawEvery == 0));
            const uint32_t raceFrame = console.word(demoStateRecord);
            if (raceFrame == 0)
                continue;
            const uint32_t laps = console.word(demoLapsWord), now = console.word(demoStretchWord);
            if (laps != lap) {
                lap = laps;
                lapStart = raceFrame;
            }
            if (progress < 0) {
                quiet = renderer->busy(&reason) || !world.worldDrawn() ? 0 : quiet + 1;
                if (quiet >= 3) {
                    progress = 0;
                    stretch = now;
                    readyFrame = raceFrame;
                    next = (firstPoint + kCoursePoints - int(now)) % kCoursePoints;
                    next += next < 3 ? kCoursePoints : 0;
                }
                continue;
            }
            if (now != stretch) {
                progress += (now + kCoursePoints - stretch) % kCoursePoints;
                stretch = now;
            }
            if (progress < next)
                continue;
            next += every;
            // Points every few stretches pass the start's stretches by.
            if (int(now) < kFirstPointStretch)
                continue;
            LapPoint point;
            point.progress = progress;
            point.raceFrame = raceFrame;
            point.lap = laps;
            point.stretch = now;
            point.lapFrames = raceFrame - lapStart;
            point.msaa = int(checked.size()) >= points - at4x ? 4 : 1;
            ASSERT_NO_FATAL_FAILURE(checkPoint(point, paint));
            // The next point's picture drawn with its samples: the settings' change reaches
            // the backend when it next sets up its targets.
            if (int(checked.size()) == points - at4x)
                settings.values["modern.msaa"] = "4";
        }
        expectRoadInTheDepth();
        EXPECT_EQ(recorder.differing, 0u) << "the drive is the run recorded: " << recorder.fingerprintSummary();
        EXPECT_GT(recorder.checked, 0u);
    }

    // The world's depth holds the road the title draws ahead of the car, beside the car's
    // model, at half the points at least: the depth topic answers the road's place there. Not
    // at every point: where the start gantry is in view its model stands at the gantry's draws,
    // early in the title's order, and the world's depth is taken there, before the road ahead;
    // which frames a point's check sees, and so how many see the gantry, follows the machine's
    // load. A depth wiped under the models answers nothing at every point.
    void expectRoadInTheDepth()
    {
        size_t answered = 0;
        std::string missed;
        for (const LapPoint& point : checked) {
            const bool road = point.roadDepth.starts_with("depth at ") &&
                              point.roadDepth.find("nothing drawn") == std::string::npos;
            answered += road ? 1 : 0;
            if (!road)
                missed += "\n  " + point.text() + ": " + point.roadDepth;
        }
        EXPECT_GE(2 * answered, checked.size()) << "the road ahead of the car in the world's depth at " << answered
                                                << " of " << checked.size() << " points" << missed;
    }

    // The water beside the course in the picture at most points of the lap.
    void expectWaterBeside()
    {
        std::string shares;
        int seen = 0;
        for (const LapPoint& point : checked) {
            seen += point.water >= 0.02 ? 1 : 0;
            shares += "\n  " + point.text() + ": " + std::to_string(int(point.water * 1000.0)) + " in 1000";
        }
        EXPECT_GE(seen, int(checked.size()) * 3 / 4)
            << "the second ground's water beside the course, in the ground below the horizon:" << shares;
    }

    static inline std::unique_ptr<TempFolder> suiteFolder;
    static inline std::string recording, recordingError;

    plat::FakeWindow window;
    std::filesystem::path kept;
    GuestConsole console;
    SceneCapture capture;
    DemoTitle title;
    TitleProfile profile;
    GraphicsSettings settings;
    BackendSettingsSource worldSettings{settings};
    // The stage folders with their scenery read as model packages, as the program reads them.
    SceneryPackages scenery{modelPackageServices()};
    StageFolders folders{&scenery};
    HostWorldPackages packages{modelPackageServices()};
    HostWorld world{folders, &packages};
    std::unique_ptr<RegistryCatalogue> catalogue;
    InputRecorder recorder;
    std::unique_ptr<IRenderer> renderer;
    std::unique_ptr<RendererWorldOutput> output;
    bool d3d11 = false;
    // The frames handed over as to a pictures thread that poses the host's world.
    bool posedByThread = false;
    // The share of the car's inner half that must show its paint.
    double carShare = 0.8;
    // The stretch a drive's first point is on.
    int firstPoint = kFirstPointStretch;
    uint64_t frames = 0;
    uint32_t readyFrame = 0;
    std::vector<LapPoint> checked;
    std::vector<DrawCmd> earlierDraws;
};

} // namespace qv::test
