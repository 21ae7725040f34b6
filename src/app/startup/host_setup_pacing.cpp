// Once a vblank: the pacing of the vertical blank, the frame record handed to the renderer
// in force, and the vblank's sample in the frame pace record.

#include "app/startup/host_setup.h"
#include "base/time_units.h"

#include "app/display/host_window.h"
#include "app/pacing/display_pacer.h"
#include "app/pacing/frame_pace.h"
#include "app/pacing/pace_record.h"
#include "app/settings/settings_keys.h"
#include "base/number_text.h"
#include "console/system.h"
#include "render/frame_input.h"
#include "render/renderer.h"

namespace qv {

namespace {

// `display.vrr`: exactly "on" or "true" give on, "off" or "false" off, anything else auto.
int32_t readVrrSetting(const std::string& word)
{
    if (word == "on" || word == "true")
        return 1;
    if (word == "off" || word == "false")
        return 2;
    return 0;
}

// `display.max_fps`: 0 automatic, -1 unlimited, else a limit of at least 1.
double readMaxFps(const std::string& text)
{
    if (text == "auto" || text.empty())
        return 0.0;
    if (text == "unlimited" || text == "off")
        return -1.0;
    double value = 0.0;
    if (!readWholeDouble(text, value))
        return 0.0;
    return value >= 1.0 ? value : 0.0;
}

// The window's client area, in screen co-ordinates, holds the whole of its monitor.
bool coversItsMonitor(const HostWindow& host)
{
    const plat::Window& window = *host.window;
    plat::Rect monitor;
    if (!host.monitorRect(monitor))
        return false;
    const plat::Rect outer = window.rect();
    const plat::Rect border = window.frameForClient(0, 0, window.style(), window.dpi());
    int32_t width = 0, height = 0;
    window.clientSize(width, height);
    const int32_t left = outer.left - border.left, top = outer.top - border.top;
    return left <= monitor.left && top <= monitor.top && left + width >= monitor.right &&
           top + height >= monitor.bottom;
}

} // namespace

void HostSetup::attachPlayer(DisplayPacer& displayPacer, SceneTraceWriter* sceneTrace)
{
    pacer = &displayPacer;
    traceWriter = sceneTrace;
    displayPacer.renderers = &presentation;
    displayPacer.players.renderers = &presentation;
    displayPacer.perf = perf;
    displayPacer.log.record = perf;
    displayPacer.players.perf = perf;
    displayPacer.players.log.record = perf;
    displayPacer.attached = true;
    displayPacer.worldTimeline = pacingHooks.worldTimeline;
    displayPacer.log.posingReport = pacingHooks.posingReport;
    displayPacer.players.log.posingReport = pacingHooks.posingReport;
    displayPacer.driverWordText = [this] { return vrrWatch.driverWord(); };
}

FrameInput HostSetup::frameInput()
{
    FrameInput input;
    input.frame = frameNumber();
    if (machine) {
        input.gpu = &machine->gpu;
        if (sceneCapture && machine->captureAttached())
            input.capture = sceneCapture.get();
        input.ram = machine->bus.ram.data();
        input.scratchpad = machine->bus.scratchpad.data();
    }
    input.wide = wideInForce;
    input.widen = wideInForce ? float(aspectInForce) : 1.0f;
    if (window) {
        input.hostUiWidth = window->clientWidth;
        input.hostUiHeight = window->clientHeight;
    }
    return input;
}

void HostSetup::paceVblank(DisplayPacer& displayPacer, FramePace& pace, bool turbo, bool discChanging,
                           bool renderPaused, const VblankSpans& spans)
{
    FrameClock& clock = displayPacer.clock;
    FrameClock::Source& source = *clock.source;

    recall("the game's vblank");
    const double lendWaitMs = pacingHooks.takeRecallWaitMs ? pacingHooks.takeRecallWaitMs() : -1.0;
    IRenderer* renderer = presentation.current();
    const bool modernWorld = renderer && worldByEngine(*renderer);
    const bool vsync = settings.getBool(setting::displayVsync);
    const int32_t vrr = readVrrSetting(settings.getString(setting::displayVrr));

    VrrState vrrState = VrrState::Unanswered;
    bool coversDisplay = true;
    driverAsked = modernWorld && vsync && vrr == 0;
    if (driverAsked) {
        if (pacingHooks.askVrr)
            vrrState = pacingHooks.askVrr();
        if (vrrState == VrrState::OnUnsaid)
            coversDisplay = window && window->window && coversItsMonitor(*window);
    }
    displayPacer.setRefresh(vrr, readMaxFps(settings.getString(setting::displayMaxFps)), vrrState, coversDisplay);
    displayPacer.loop.mayWaitForShown = settings.getString(setting::composedWindow) == "on";

    turbo = turbo || discChanging;
    const bool windowPaused = pacingHooks.paused && pacingHooks.paused();
    const bool paced = !turbo && !(modernWorld && windowPaused);
    if (pacingHooks.soundPaced)
        pacingHooks.soundPaced(paced);
    displayPacer.setWorldMode(modernWorld);
    const bool threadWanted = pacingHooks.pictureThreadWanted && pacingHooks.pictureThreadWanted();
    displayPacer.setPictureThread(threadWanted);

    const bool busy = pacingHooks.drivenFromOutside && pacingHooks.drivenFromOutside();
    std::string hiddenReason;
    if (window && window->window) {
        if (window->window->minimised())
            hiddenReason = "minimised";
        else if (window->sessionLocked)
            hiddenReason = "the session locked";
        else if (window->displayOff)
            hiddenReason = "the display switched off";
    }
    displayPacer.setHidden(hiddenReason, busy);

    if (window && window->sizeMoveEnded) {
        window->sizeMoveEnded = false;
        if (displayPacer.modernPacing) {
            ++displayPacer.dragPauses;
            const int64_t now = source.now();
            if (displayPacer.perf)
                displayPacer.perf->writeEvent(displayPacer.frame, msOf(now),
                                              "a pause: the window dragged or sized, its loop holding the game; the "
                                              "clock begun again from now, the game not behind it");
            clock.nextTick = now;
            displayPacer.ticked = false;
            displayPacer.lastTickMs = msOf(now);
        }
        if (modernWorld)
            pace.restarted = true;
    }

    const uint64_t frame = frameNumber();
    const int32_t poses = pacingHooks.scheduledPoses ? pacingHooks.scheduledPoses() : 0;
    if (discChanging) {
        // Nothing is drawn: the last picture is presented again.
        if (!renderPaused)
            displayPacer.presentAgain(vsync);
    } else {
        const int64_t t0 = source.now();
        std::function<double()> worldTime;
        bool scheduled = false;
        if (!paced && modernWorld && poses > 0) {
            const double at = double(frame) - 1.0 + 1.0 / double(poses + 1);
            worldTime = [at] { return at; };
            scheduled = true;
        } else if (paced && modernWorld) {
            if (threadWanted && displayPacer.lendable(true)) {
                DisplayPacer* p = &displayPacer;
                worldTime = [p, vsync] { return p->predictWorldTime(vsync); };
            } else {
                const double at = double(frame);
                worldTime = [at] { return at; };
            }
        }
        const double vblankWorldTime = pacingHooks.stepWorld ? pacingHooks.stepWorld(worldTime, scheduled) : -1.0;

        const int64_t t1 = source.now();
        const FrameInput input = frameInput();
        if (IRenderer* current = presentation.current()) {
            current->takeFrame(input);
            if (IRenderer* again = presentation.current())
                again->flush();
        }
        const int64_t t2 = source.now();
        const bool hasCommands = machine && !machine->gpu.publishedDraws.empty();
        displayPacer.beginFrame(frame, vsync, vblankWorldTime, hasCommands);
        if (pacingHooks.statusNotes)
            pacingHooks.statusNotes();
        if (perf) {
            VblankTimes times;
            times.paced = paced;
            times.pumpMs = spans.pumpMs;
            times.soundMs = spans.soundMs;
            times.stageMs = spans.stageMs;
            times.worldStepMs = msOf(t1 - t0);
            times.drawMs = msOf(t2 - t1);
            times.lendWaitMs = lendWaitMs;
            times.frame = frameNumber();
            times.ms = msOf(t2);
            times.stageParts[0] = stageCheckMs;
            times.stageParts[1] = stageDecideMs;
            times.stageParts[2] = stageApplyMs;
            times.stageParts[3] = spans.discMs;
            perf->writeTimes(times);
        }
        if (scheduled) {
            if (pacingHooks.runScheduledPoses)
                pacingHooks.runScheduledPoses(displayPacer, poses);
        } else if (pacingHooks.lendPictures) {
            pacingHooks.lendPictures(displayPacer, paced);
        }
    }

    double waited = 0.0, toVblank = -1.0;
    int64_t tick = 0;
    if (paced) {
        waited = displayPacer.waitTick();
        toVblank = clock.toVblankMs;
        tick = clock.nextTick ? clock.nextTick : source.now();
        pacedMs = msOf(tick);
    } else {
        displayPacer.unpaced();
        tick = source.now();
    }

    FramePace::Sample& sample = pace.current;
    pace.tickTime = tick;
    sample.sinceStartMs = msOf(tick - pace.runStart);
    sample.waitedMs = waited;
    sample.toVblankMs = toVblank;
    const bool measured = paced && !pace.restarted && pace.lastTick != 0;
    sample.intervalMs = measured ? msOf(tick - pace.lastTick) : 0.0;
    pace.lastTick = tick;
    pace.restarted = false;

    const int64_t now = source.now();
    vblankEndMs = msOf(now);
    stageCheckMs = stageDecideMs = stageApplyMs = -1.0;

    const bool modern = displayPacer.modernPacing;
    const bool presented = modern ? displayPacer.presented : displayPacer.players.presented;
    const int64_t first = presented ? (modern ? displayPacer.firstPresentTime : displayPacer.players.firstPresentTime)
                                    : now;
    sample.presentLagMs = msOf(first - tick);
    sample.hasCommands = machine && !machine->gpu.publishedDraws.empty();
    sample.displayLine = machine ? int32_t(machine->gpu.publishedDisplay.startY) : 0;
    if (measured)
        pace.store();
}

} // namespace qv
