#pragma once
// The demo's race on its own world, drawn by the Direct3D 12 backend through the Vulkan
// executor as the program draws it: the capture asks the demo title for its camera, the host
// world steps the title's world, the renderer reads the stage folder the title names, builds
// (or reads back) its ground, city and forest and puts them on the device itself, and draws
// them frame by frame.
#include "render/d3d12/d3d12_renderer_rig.h"

#include "app/startup/model_package_files.h"
#include "app/startup/registry_catalogue.h"
#include "app/startup/scenery_packages.h"
#include "app/startup/structure_models.h"
#include "app/startup/title_catalogue.h"
#include "app/startup/world_output_adapter.h"
#include "app/startup/world_packages.h"

#include "console/demo_intro.h"
#include "console/gpu.h"
#include "console/guest_console.h"
#include "core/demo_title.h"
#include "platform/gfx/d3d12_device.h"
#include "platform/gfx/d3d12_executor.h"
#include "platform/gfx/vk/vulkan_d3d12_executor.h"
#include "render/capture/scene_capture.h"
#include "render/frame_input.h"
#include "test_paths.h"
#include "world/ground/terrain_stage.h"
#include "world/host/host_world.h"
#include "world/stage/stage_folders.h"
#include "world/stage/stage_frame.h"
#include "world/stage_build/ground_load_task.h"
#include "world/terrain/terrain_ground.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace qv::test {

class DemoWorldRig : public D3D12RendererRig {
protected:
    // The pad's cross: the race's throttle.
    static constexpr uint16_t kThrottle = 1 << 14;

    void SetUp() override
    {
        D3D12RendererRig::SetUp();
        std::string reason;
        ASSERT_TRUE(gfx::VulkanD3d12Executor::open(executor, reason)) << reason;
        // The title names its folder within the program's own, as the program runs it.
        kept = std::filesystem::current_path();
        std::filesystem::current_path(std::filesystem::path(QV_DEMO_TITLE).parent_path().parent_path());
    }
    void TearDown() override
    {
        letGroundLand();
        letTreesLand();
        scope.reset();
        output.reset();
        renderer.reset();
        executor.reset();
        std::filesystem::current_path(kept);
    }

    // The advanced mode's options as its preset gives them.
    static RendererOptions advancedOptions()
    {
        RendererOptions options;
        options.sunMode = SunMode::advanced;
        options.skyMode = SkyMode::physical;
        options.terrainMode = TerrainMode::advanced;
        options.hudMode = LayerMode::advanced;
        options.objectsMode = LayerMode::advanced;
        options.waterMode = WaterMode::physical;
        options.depth = true;
        options.fog = true;
        options.terrainCity = true;
        options.anisotropy = 16;
        return options;
    }

    void startRenderer()
    {
        auto source = std::make_unique<SetOptions>();
        source->options = raceOptions;
        optionsSource = source.get();
        renderer = std::make_unique<D3D12Renderer>(
            std::make_unique<MapSettings>(std::map<std::string, std::string>{}), std::move(source), &title,
            std::make_unique<gfx::D3d12Entry>(gfx::DxgiSetup{}, gfx::D3d12Config{}), cache->root());
        // The forest's trees, made on their worker as the program makes them; held, they are
        // made only once the test lets them land.
        D3D12HubProbe::makeTrees(renderer->impl()) = [this] {
            while (treesHeld.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return smallTreeAssets();
        };
        if (groundHeld)
            holdGround();
        renderer->readStagesFrom(folders);
        renderer->readStructuresWith(readGroundStructures);
        start(*renderer);
        scope = std::make_unique<gfx::D3d12ExecutorScope>(
            *static_cast<gfx::D3d12Device*>(D3D12HubProbe::gpu(renderer->impl()).device()), *executor);
        // The host lends the renderer the catalogue of the title's models, as the program's
        // start does.
        catalogue = makeTitleCatalogue(title, packages);
        renderer->lendCatalogue(catalogue.get());
        renderer->lendPackageViews(catalogue.get());
        output = std::make_unique<RendererWorldOutput>(renderer.get(), nullptr);
        // The title describes its world and the renderer draws stages: the engine draws it.
        renderer->setModernWorld(true);
    }

    // The stage's ground load, held: it says at once that it builds behind the frames, and
    // runs the program's own load (its bake read, or the ground built) only once the test
    // lets the ground land.
    void holdGround()
    {
        D3D12HubProbe::resolve(renderer->impl())
            .terrain->loadGroundWith(
                [this](const GroundLoadParams& params, const std::atomic<bool>* cancel, GroundLoadAnswer& answer) {
                    answerGroundLoad(answer, false);
                    while (groundHeld.load() && !(cancel && cancel->load()))
                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    return groundLoadTaskRun(params, cancel, answer);
                });
    }
    void letGroundLand() { groundHeld.store(false); }
    // Whether the console leaves its backdrop, the race's clear colour 16,12,32, in the display it
    // shows at the place of a picture's pixel (x, y) of width x height: where the world's ground
    // stands in for none of the title's own draws.
    bool consoleBackdrop(uint32_t x, uint32_t y, uint32_t width, uint32_t height) const
    {
        const GpuDisplayState& shown = console.sys.gpu.publishedDisplay;
        const uint32_t cx = x * shown.width / width, cy = y * shown.height / height;
        const uint16_t word = console.sys.gpu.vram.at(shown.startX + cx, shown.startY + cy) & 0x7FFF;
        return word == (16 >> 3 | (12 >> 3) << 5 | (32 >> 3) << 10);
    }
    void letTreesLand() { treesHeld.store(false); }

    // One refresh of the race with the pad held: the console's frame handed over and built,
    // the host's world asked of the title and stepped, its pose half way from the last refresh
    // drawn before the picture, as the pictures' thread may draw it, then the picture presented.
    void frame(uint16_t buttons)
    {
        ASSERT_NO_FATAL_FAILURE(buildFrame(buttons));
        posesDrawn += world.drawPose(double(console.sys.frameCounter) - 0.5) ? 1 : 0;
        presentFrame();
    }
    // The refresh's first half: the console's frame run and handed over, and built.
    void buildFrame(uint16_t buttons)
    {
        console.sys.pad.buttons = buttons;
        ASSERT_TRUE(console.runFrames(1)) << console.sys.cpu.errorText;
        const double at = double(console.sys.frameCounter);
        world.refresh(
            worldHost(), [at] { return at; }, false);
        FrameInput input;
        input.frame = ++frames;
        input.gpu = &console.sys.gpu;
        input.capture = &capture;
        // The console's memory, which the title reads its HUD's state from, as the program hands it.
        input.ram = console.sys.bus.ram.data();
        input.scratchpad = console.sys.bus.scratchpad.data();
        // The engine draws the race's world, which the poses after the frame draw again.
        input.worldByEngine = world.worldDrawn();
        renderer->takeFrame(input);
        renderer->flush();
    }
    // What the host's world is given of the program each refresh: the console, the title, the
    // world's settings and the renderer's output.
    HostWorld::Host worldHost()
    {
        HostWorld::Host host;
        host.machine = &console.sys;
        host.title = &title;
        host.describesWorld = true;
        host.settings = &worldSettings;
        host.output = output.get();
        return host;
    }
    // The recreated HUD drawn alone (debug.hud_alone) over the frame presented last: a
    // picture presented again, read, and the setting put back.
    void hudAlone(std::vector<uint32_t>& alone, uint32_t width, uint32_t height)
    {
        optionsSource->options.hudAlone = true;
        presentFrame();
        uint32_t aloneWidth = 0, aloneHeight = 0;
        const bool read = renderer->readPicture(alone, aloneWidth, aloneHeight);
        optionsSource->options.hudAlone = false;
        ASSERT_TRUE(read);
        ASSERT_EQ(aloneWidth, width);
        ASSERT_EQ(aloneHeight, height);
    }
    // Its second half: the frame drawn and presented. The host lends the renderer to its
    // pictures' thread for the present, as the program does by default (renderer.thread
    // on): the renderer lets the frame go, and the console draws its next frame while the
    // renderer is not listening.
    void presentFrame()
    {
        renderer->forgetFrame();
        renderer->present(PresentAsk{});
    }

    // The race booted from the demo's disc past its intro with the profile's registry of the
    // title's models read, the renderer started, and the car standing at the start while the
    // renderer builds (or reads back) the folder's ground and puts it on the device.
    void startRace()
    {
        std::string reason;
        // The capture asks the title for its camera and car, as the program's capture does.
        capture.title = &title;
        console.sys.attachCapture(capture);
        ASSERT_TRUE(console.boot(QV_DEMO_DISC, reason)) << reason;
        skipDemoIntro(console);
        // The profile's registry of the title's models, as the program reads it.
        ASSERT_TRUE(title.readDirective({"objects", "registry=models/registry.txt"}, reason)) << reason;
        startRenderer();
        D3D12Renderer::Impl& impl = renderer->impl();
        const TerrainStage& stage = *D3D12HubProbe::resolve(impl).terrain;
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(3);
        // The ground drawn: the folder's, or in the modern mode the title's own tiles.
        const auto groundFrames = [&impl] {
            return D3D12HubProbe::groundFrames(impl) + D3D12HubProbe::modernGround(impl).frames;
        };
        while ((groundFrames() < 3 || stage.structuresRunning) && std::chrono::steady_clock::now() < until)
            frame(0);
        ASSERT_GE(groundFrames(), 3u) << D3D12HubProbe::terrainReason(impl) << D3D12HubProbe::groundUploadError(impl)
                                      << renderer->info("frame");
        ASSERT_FALSE(stage.structuresRunning);
    }

    GuestConsole console;
    SceneCapture capture;
    DemoTitle title;
    // The stage folders with their scenery read as model packages, as the program reads them.
    SceneryPackages scenery{modelPackageServices()};
    StageFolders folders{&scenery};
    HostWorldPackages packages{modelPackageServices()};
    HostWorld world{folders, &packages};
    std::unique_ptr<RegistryCatalogue> catalogue;
    // The options the renderer draws the race with: the advanced mode's unless a test sets
    // others before the race starts.
    RendererOptions raceOptions = advancedOptions();
    // The advanced mode's file's world, HUD and objects styles.
    const std::map<std::string, std::string> settingValues{{"modern.world", "modern"},
                                                           {"modern.hud", "advanced"},
                                                           {"modern.objects", "advanced"}};
    MapSettings worldSettings{settingValues};
    std::unique_ptr<gfx::VulkanD3d12Executor> executor;
    std::unique_ptr<D3D12Renderer> renderer;
    // What the settings give the renderer, which it reads every frame: a test moves a setting
    // here as the user's change reaches the program's renderer.
    SetOptions* optionsSource = nullptr;
    std::unique_ptr<gfx::D3d12ExecutorScope> scope;
    std::unique_ptr<RendererWorldOutput> output;
    uint64_t frames = 0;
    // The poses the host's world drew between the refreshes.
    uint64_t posesDrawn = 0;
    std::filesystem::path kept;
    // Set before the renderer starts, the ground's load and the forest's trees wait until the
    // test lets them land.
    std::atomic<bool> groundHeld{false};
    std::atomic<bool> treesHeld{false};
};

} // namespace qv::test
