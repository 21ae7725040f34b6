#pragma once

// The host's single objects, made before main runs and kept until the program ends, in
// the order they come into being (and go again, in reverse): the lifted-code runtime with
// the programs registered in it, the operand binding, the sound output, the window, the
// host setup, the recordings and traces, the stage folders and the modern world, the frame pipeline (the frame pace
// record and the display pacer), the splash and message screens, screenshots, the debug server; then what the frame's
// work keeps between slices. Main keeps one of these as a static object; start-up hands it to the slice hook and the
// debug host.

#include <cstdint>
#include <memory>
#include <string>

#include "app/debug/debug_server.h"
#include "app/debug/render_command.h"
#include "app/disc/disc_change.h"
#include "app/display/host_screen.h"
#include "app/display/host_window.h"
#include "app/input/host_input.h"
#include "app/input/player_input.h"
#include "app/pacing/frame_pipeline.h"
#include "app/pictures/held_pictures.h"
#include "app/pictures/host_shots.h"
#include "app/pictures/screenshots.h"
#include "app/sound/audio_out.h"
#include "app/startup/host_recordings.h"
#include "app/startup/host_setup.h"
#include "app/startup/model_package_files.h"
#include "app/startup/scenery_packages.h"
#include "app/startup/setup_input.h"
#include "app/startup/stop_deadline.h"
#include "app/startup/world_output_adapter.h"
#include "app/startup/world_packages.h"
#include "app/startup/world_refresh.h"
#include "console/frame_mark.h"
#include "console/lifted_runtime.h"
#include "core/operand_binding.h"
#include "core/title_profile.h"
#include "platform/gfx/device_wait_stop.h"
#include "world/host/host_world.h"
#include "world/stage/stage_folders.h"

namespace qv {

// What the slice hook keeps from one slice to the next.
struct SliceState {
    FrameMark mark;
    uint32_t lastOverlayMarker = 0;
    // Decided at the end of a frame's work, for the next frame's pacing.
    bool turbo = false;
    // Steady-clock ns: the end of the last frame's work (0 before the first) and the last
    // window title (the first slice's time before the first title).
    int64_t frameWorkEnd = 0;
    int64_t titleTime = 0;
    bool titleTimeSet = false;
    std::string titleSuffix;
};

struct HostObjects {
    // How long a wait lasts before the window's queue is looked into for a close.
    static constexpr double kWindowLookMs = 100.0;
    // First, so it goes last: the bound on the run's end holds over every object's end.
    StopDeadline stopDeadline;
    // The run's stop as the waits on the game's thread see it (for a picture still drawn, for
    // room on the device): a quit a debug client sent, or a close or a stop signal waiting
    // for the window, looked for only in a wait that has lasted, since the pictures' thread
    // may be presenting into it meanwhile. Once the end has begun its own waits are bounded
    // instead. Made before the renderers, which ask it, so it goes after them.
    plat::gfx::DeviceWaitStop deviceStop{[this](double waitedMs) {
        if (stopDeadline.armed())
            return false;
        return debug.takeQuit() || (waitedMs >= kWindowLookMs && window.takeStopWaiting());
    }};
    rec::Runtime runtime;
    OperandBinding operandBinding;
    AudioOut sound;
    HostWindow window;
    // The stage folders the modern world plays in with their scenery read as model packages.
    // The renderers the setup holds read their frames' stages from them, so they are made
    // before the setup and go after it.
    SceneryPackages scenery{modelPackageServices()};
    StageFolders stageFolders{&scenery};
    HostSetup setup;
    std::unique_ptr<Recordings> recordings = std::make_unique<HostRecordings>(setup, profile);
    // The model packages of the world's bodies (their loading threads joined when they go),
    // the world that follows the title's, and its output at the refreshes (the renderer in
    // force and the scene trace, set at each refresh and held by the world for the poses
    // drawn on the pictures' thread until the next).
    HostWorldPackages modelPackages{modelPackageServices()};
    RendererWorldOutput worldOutput;
    HostWorld world{stageFolders, &modelPackages};
    // The world as the frame pipeline steps it, at the pacing's world time of each vblank.
    WorldRefresh worldRefresh{*this};
    FramePipeline pipeline;
    HostScreen screen;
    std::unique_ptr<Screenshots> shots = std::make_unique<HostShots>(
        [this](const std::string& path, std::string& text, ShotPicture picture) {
            return setup.takeShot(path, text, picture);
        });
    DebugServer debug;
    std::unique_ptr<HostInput> input = std::make_unique<PlayerInput>(setupInput(setup));
    std::unique_ptr<HeldPictures> pictures = std::make_unique<HeldPictures>();
    TitleProfile profile;
    // The player's change of discs when the game asks for another.
    DiscChange discChange;
    // The render command's flag: a held game presents nothing while it is set.
    RenderHold hold;
    SliceState slice;
};

} // namespace qv
