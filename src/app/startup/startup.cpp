#include "app/startup/startup.h"

#include <cinttypes>
#include <cstdio>
#include <filesystem>

#include "app/debug/debug_host.h"
#include "app/disc/card_save_files.h"
#include "app/disc/disc_checks.h"
#include "app/input/host_keys.h"
#include "app/settings/audio_settings.h"
#include "app/settings/backend_settings_source.h"
#include "app/settings/build_id.h"
#include "app/settings/canvas_settings.h"
#include "app/settings/renderer_settings_source.h"
#include "app/settings/user_folder.h"
#include "app/startup/call_lifted.h"
#include "app/startup/command_line.h"
#include "app/startup/crash_report.h"
#include "app/startup/debug_host_build.h"
#include "app/startup/host_end.h"
#include "app/startup/host_objects.h"
#include "app/startup/registry_catalogue.h"
#include "app/startup/run_end.h"
#include "app/startup/run_keys.h"
#include "app/startup/slice_hook.h"
#include "app/startup/start_disc.h"
#include "app/startup/start_failure.h"
#include "app/startup/start_lift.h"
#include "app/startup/start_pictures.h"
#include "app/startup/start_profile.h"
#include "app/startup/structure_models.h"
#include "app/startup/title_catalogue.h"
#include "console/cpu_context.h"
#include "console/host_stack.h"
#include "console/interrupt_delivery.h"
#include "console/lifted_runtime.h"
#include "console/lifted_session.h"
#include "console/system.h"
#include "platform/log.h"
#include "platform/stop_signals.h"
#include "platform/window.h"
#include "render/d3d11/d3d11_renderer.h"
#include "render/d3d12/d3d12_renderer.h"
#include "render/display/classic_renderer.h"

namespace qv {

namespace {

// The RAM offsets the stack pointer is expected between.
constexpr uint32_t stackWatchLow = 0x10000;
constexpr uint32_t stackWatchHigh = 0x1FFFFF;

std::string utf8(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

// Finds or makes the user folder and points the settings and the card's folder at it.
void prepareUserFiles(HostSetup& setup)
{
    UserFiles files;
    files.settingsPath = setup.settingsPath;
    files.userDirOption = setup.userDirOption;
    files.memcardGiven = setup.memcardGiven;
    std::error_code error;
    std::string log;
    findUserFiles(files, std::filesystem::current_path(error), log);
    std::fputs(log.c_str(), stdout);
    setup.settingsPath = files.settingsPath;
    setup.configFolder = files.configFolder;
    setup.settingsInUserFolder = files.settingsInUserFolder;
    setup.memcardFolder = files.memcardFolder;
}

// The screens take the window: nothing shown, their messages first.
void prepareScreens(HostObjects& host, const StartEnvironment& env)
{
    HostScreen& screen = host.screen;
    screen.window = env.window;
    screen.text = env.text;
    screen.mode = ScreenShown::nothing;
    screen.level = 0.0;
    screen.dirty = true;
    screen.padButtons = [&host] { return host.input->padButtons(); };
    host.window.messageHook = [&host](const plat::WindowMessage& message) { return host.screen.onMessage(message); };
}

// Creates all the renderers of the set, in the order classic, canvas, Direct3D 11, Direct3D 12,
// each reading its frames' stages from the host's stage folders; Direct3D 11 reads the host's
// world as well.
std::vector<std::unique_ptr<IRenderer>> createAll(HostSetup& setup, StageFolderSource& folders, const HostWorld& world)
{
    std::vector<std::unique_ptr<IRenderer>> made;
    made.push_back(std::make_unique<ClassicRenderer>());
    made.push_back(std::make_unique<CanvasRenderer>(std::make_unique<CanvasSettings>(setup.settings)));
    auto d3d11 = std::make_unique<D3D11Renderer>(std::make_unique<BackendSettingsSource>(setup.settings),
                                                 std::make_unique<RendererSettingsSource>(setup.settings),
                                                 setup.titleModule, setup.shaderLog,
                                                 D3D11Renderer::factoriesOver(setup.adapters));
    d3d11->readStagesFrom(folders);
    d3d11->readWorldFrom(world);
    made.push_back(std::move(d3d11));
    auto d3d12 = std::make_unique<D3D12Renderer>(std::make_unique<BackendSettingsSource>(setup.settings),
                                                 std::make_unique<RendererSettingsSource>(setup.settings),
                                                 setup.titleModule, setup.adapters);
    d3d12->shareShaderLog(setup.shaderLog);
    d3d12->readStagesFrom(folders);
    d3d12->readStructuresWith(readGroundStructures);
    made.push_back(std::move(d3d12));
    return made;
}

void registerKeys(HostObjects& host)
{
    HostKeyActions actions;
    actions.screenshot = [&host] { screenshotKey(host.setup); };
    actions.gpuTrace = [&host] {
        std::string answer;
        host.recordings->traceCommand("", answer);
        std::printf("%s", answer.c_str());
    };
    host.setup.fillKeyActions(actions);
    actions.fullscreen = [&host] {
        if (host.setup.hooks.recall)
            host.setup.hooks.recall("the change to or from full screen");
        host.setup.display.toggleFullscreen();
    };
    actions.mark = [&host] {
        if (host.setup.machine)
            host.recordings->mark(host.setup.machine->frameCounter);
    };
    addRunKeys(actions, host.debug);
    registerHostKeys(host.window, actions);
}

void startGpuTrace(HostObjects& host, System& machine, const std::string& path)
{
    std::string answer;
    if (!host.recordings->startTrace(machine, path, answer))
        answer += "\n";
    std::fputs(answer.c_str(), stdout);
}

// The run's stack watch and hooks: the slice does the host's work, an unresolved target
// is reported, and the BIOS's calls of guest code run the lifted functions.
void prepareRun(HostObjects& host, rec::LiftedSession& session)
{
    session.ctx.stackWatchLow = stackWatchLow;
    session.ctx.stackWatchHigh = stackWatchHigh;
    session.runtime.sliceHook = [&host, &machine = session.machine](rec::CpuContext& ctx) {
        vblankHook(host, machine, ctx);
    };
    session.runtime.unresolvedHook = rec::reportUnresolvedDispatch;
    session.machine.bios.runGuest = [&ctx = session.ctx](uint32_t address, uint32_t a0, uint32_t a1) {
        return callLifted(ctx, address, a0, a1);
    };
}

// What ended the run when the window stopped it: a signal from outside ends it in the same
// order as a closed window, says which, and gives the status a shell gives the signal.
RunStop stopOfWindow(const HostWindow& window)
{
    RunStop stop;
    if (window.stopSignal == 0) {
        stop.reason = "window closed";
        return stop;
    }
    stop.reason = std::string(plat::stopSignalName(window.stopSignal)) + ": asked from outside to end";
    stop.exitCode = 128 + window.stopSignal;
    return stop;
}

// The end of a start the window stopped before the game ran: a signal says so.
int endedBeforeTheRun(HostObjects& host)
{
    endHostSetup(host);
    const RunStop stop = stopOfWindow(host.window);
    if (stop.exitCode != 0)
        logStatus("stopped", "%s", stop.reason.c_str());
    return stop.exitCode;
}

// The fatal box stands without the window, so it shows when the window is what failed.
FatalBox fatalBoxOf(plat::Window* window)
{
    if (!window)
        return {};
    return [window](const std::string& caption, const std::string& text) { window->showFatalBox(caption, text); };
}

} // namespace

int runProgram(const std::vector<std::string>& args, HostObjects& host, const StartEnvironment& env)
{
    HostSetup& setup = host.setup;
    HostWindow& window = host.window;

    setup.arguments = args;
    CommandLineOptions options;
    readCommandLine(args, setup, options);
    // An option the run cannot take ends it before a window is made, with the box that stands
    // without one.
    if (!setup.optionRefusal.empty())
        return refuseCommandLine(setup.optionRefusal, env.terminalError, fatalBoxOf(env.window));

    prepareUserFiles(setup);
    if (env.makePads)
        host.input->takePads(env.makePads());
    std::string settingsReason;
    const bool settingsRead = setup.readSettings(settingsReason);

    window.bigWindow = setup.display.commandWidth >= 1 && setup.display.commandHeight >= 1;
    std::string reason;
    if (!env.window || !window.create(*env.window, setup.display.windowWidth(), setup.display.windowHeight(),
                                      programTitle(setup.titleName), reason))
        return showFatal("cannot create the window", fatalBoxOf(env.window));

    const SplashOptions splash = readSplashOptions(args);
    prepareScreens(host, env);
    setup.takeWindow(window);
    setup.applyDisplayOutput();
    if (!env.window->visible())
        window.show();

    const std::function<bool()> keepGoing = [&window] {
        window.pumpMessages();
        return window.open;
    };
    const FailureContext failure{&host, &splash, keepGoing};
    if (!host.screen.splash(splash, keepGoing))
        return endedBeforeTheRun(host);
    if (!settingsRead)
        return showStartFailure(failure, "The settings can't be read", settingsReason);

    auto machine = std::make_unique<System>();
    machine->gpu.progressive = !options.fields;

    std::filesystem::path image = std::filesystem::u8path(options.imagePath);
    if (options.imagePath.empty()) {
        const DiscWait wait = waitForDisc(host, splash, keepGoing, image);
        if (wait == DiscWait::closed)
            return endedBeforeTheRun(host);
        if (wait != DiscWait::found) {
            endHostSetup(host);
            return 1;
        }
    }
    const std::string imageText = utf8(image);
    if (!machine->loadDisc(imageText, reason))
        return discStartFailure(failure, image, "The disc might be open in another program. Close it and try again",
                                reason);
    machine->bios.ttyEcho = options.ttyEcho;
    if (!machine->bootDisc(reason))
        return discStartFailure(failure, image, "The disc image is not complete", reason);

    const std::string serial = discSerial(machine->bootPath);
    chooseCardFile(setup.memcardGiven, setup.memcardFolder, setup.titles, setup.cardReleases, serial,
                   setup.memcardPath);
    std::string cardMessage;
    // Either way the message printed next says it: the card in port 1, or why port 1 is
    // empty (a failure the console has logged too); the title runs on without a card.
    static_cast<void>(machine->setMemoryCard(setup.memcardPath, cardMessage));
    std::printf("%s\n", cardMessage.c_str());

    StartFailure stop;
    if (!takeLiftForDisc(host.runtime, host.setup.titles, *machine, imageText, stop))
        return showStartFailure(failure, stop.caption, stop.text);
    if (!loadStartProfile(host, *machine, reason))
        return showStartFailure(failure, "The game can't start", "The title profile: " + reason);

    if (!host.recordings->open(*machine, profileInForce(host, serial), imageText, options.debugPort != 0, reason))
        return showStartFailure(failure, "The game can't start", "The input recording: " + reason);

    const bool soundOpened = host.sound.open(readAudioSettings(setup.settings));
    if (soundOpened)
        logStatus("audio", "44100 Hz stereo, the %s way (docs/SOUND.md)", host.sound.wayName());
    else
        logStatus("audio", "no output device opened, so no sound");
    logStatus("audio", "%s", host.sound.openingText().c_str());
    machine->spu.ringOn = soundOpened;
    setup.soundReport = &host.sound;

    if (!options.gpuTracePath.empty())
        startGpuTrace(host, *machine, options.gpuTracePath);

    std::fputs(kHostKeysHelp, stdout);
    window.setTitle(programTitle(setup.titleName));
    registerKeys(host);
    host.screen.close();
    window.messageHook = nullptr;

    setup.hooks.makeRenderers = env.makeRenderers ? env.makeRenderers : [&host](HostSetup& made) {
        std::vector<std::unique_ptr<IRenderer>> set = createAll(made, host.stageFolders, host.world);
        // A frame kept waiting for room on the device is given up once the run is stopping.
        for (auto& renderer : set)
            renderer->lendWaitStop(&host.deviceStop);
        return set;
    };
    if (setup.titleModule)
        setup.catalogue = makeTitleCatalogue(*setup.titleModule, host.modelPackages);
    if (!setup.startRenderers(machine.get(), &window, reason)) {
        prepareScreens(host, env);
        return showStartFailure(failure, "The game can't start", reason);
    }
    setup.attachPlayer(host.pipeline, nullptr, &host.worldRefresh);
    // Every run's slow presents that posed the world say what its step took.
    setup.hooks.worldTimings = [&host] { return host.world.timingsText(); };
    attachPictures(host);
    host.hold.heldPresents = [&host] { return host.pictures->heldPresents(); };

    rec::LiftedSession session(host.runtime, *machine);
    rec::CpuContext& ctx = session.ctx;

    std::error_code removeError;
    std::filesystem::remove(env.unresolvedPath, removeError);
    prepareRun(host, session);

    if (options.debugPort != 0) {
        if (!host.debug.link().listen(options.debugPort, reason)) {
            logStatus("debug server", "%s", reason.c_str());
            endHostSetup(host);
            host.sound.stop();
            return 1;
        }
        host.runtime.jumpHook = [&server = host.debug](rec::CpuContext&, uint32_t target, uint32_t source) {
            server.onIndirectJump(target, source);
        };
        attachDebugHost(host.debug, *machine, buildDebugHost(host, ctx));
        std::printf("debug server listening on 127.0.0.1:%u (tools/dbg)\n", unsigned(options.debugPort));
        if (options.debugWait)
            waitForRunCommand(host.debug, "waiting for a client to say run");
    } else {
        // No port: the server only holds and steps the run for the host's keys.
        DebugHost keysOnly;
        keysOnly.engine = "rec";
        keysOnly.pc = [&ctx] { return ctx.pc; };
        attachDebugHost(host.debug, *machine, std::move(keysOnly));
    }
    host.debug.beforeRun();

    RunStop stopped;
    try {
        rec::dispatchIndirect(ctx, machine->exe.entry, 0);
        stopped.reason = "the game's entry returned, which it is not supposed to";
    } catch (const Quit&) {
        stopped = stopOfWindow(window);
        // A window still open was not closed: the debug server's `quit` ended the run.
        if (window.open && window.stopSignal == 0 && host.debug.quitRequested)
            stopped.reason = "the debug server's quit";
    } catch (const ReturnFromException&) {
        stopped.reason = "ReturnFromException unwound to the top";
    } catch (const rec::HostStackExhausted& exhausted) {
        logLine("rec", "%s: a dispatch to %08X, %" PRIu64 " bytes deep", exhausted.what(), exhausted.target,
                exhausted.depth);
        stopped.reason = "the host stack ran out";
        stopped.exitCode = 1;
    }
    return endRun(host, *machine, stopped, env.unresolvedPath);
}

} // namespace qv
