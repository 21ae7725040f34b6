// Once a vblank: the frame the host publishes for the frame pipeline (the machine's frame
// record, the display settings, the window and the advanced stage's times), the host's
// answers to the pipeline's questions on the window's monitor, and the run's notes in the
// performance record.

#include "app/startup/host_setup.h"

#include "app/display/host_window.h"
#include "app/pacing/frame_pipeline.h"
#include "app/pacing/pace_record.h"
#include "app/settings/settings_keys.h"
#include "base/number_text.h"
#include "base/yes_no_word.h"
#include "console/system.h"
#include "render/capture/scene_capture.h"
#include "render/frame_input.h"
#include "render/renderer.h"

namespace qv {

namespace {

// `display.vrr`: a yes word gives on, a no word off, anything else auto.
int32_t readVrrSetting(const std::string& word)
{
    const std::optional<bool> asked = readYesNoWord(word);
    return !asked ? 0 : *asked ? 1 : 2;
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

} // namespace

void HostSetup::attachPlayer(FramePipeline& pipeline, SceneTraceWriter* sceneTrace, PacedWorld* world)
{
    traceWriter = sceneTrace;
    pipeline.attach(*this, presentation, perf, world);
}

bool HostSetup::coversItsMonitor()
{
    // The window's client area, in screen co-ordinates, against its monitor's.
    if (!window || !window->window)
        return false;
    const plat::Window& hostWindow = *window->window;
    plat::Rect monitor;
    if (!window->monitorRect(monitor))
        return false;
    const plat::Rect outer = hostWindow.rect();
    const plat::Rect border = hostWindow.frameForClient(0, 0, hostWindow.style(), hostWindow.dpi());
    int32_t width = 0, height = 0;
    hostWindow.clientSize(width, height);
    const int32_t left = outer.left - border.left, top = outer.top - border.top;
    return left <= monitor.left && top <= monitor.top && left + width >= monitor.right &&
           top + height >= monitor.bottom;
}

FrameInput HostSetup::frameInput()
{
    FrameInput input;
    input.frame = frameNumber();
    if (machine) {
        input.gpu = &machine->gpu;
        // A renderer that draws the scene builds its frames from the console's draws as captured.
        IRenderer* renderer = presentation.current();
        if (renderer && renderer->supports("stage") && !machine->captureAttached())
            machine->attachCapture(hostCapture());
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

void HostSetup::notePerfState(const std::string& threadNote, bool driverAsked)
{
    if (!perf)
        return;
    // The settings as the store holds them, not as they are read.
    const auto text = [this](const char* key, const char* absent) { return settings.getString(key, absent); };
    const IRenderer* renderer = presentation.current();
    perf->setNote("renderer.thread", threadNote);
    perf->setNote("backend", renderer ? renderer->name() : "");
    // The mode in force: a mode the command line holds is not the file's settings.mode.
    perf->setNote("mode", settings.modeInForce.empty() ? text("settings.mode", "") : settings.modeInForce);
    perf->setNote("display.vsync", text("display.vsync", "false"));
    perf->setNote("display.fullscreen", text("display.fullscreen", "off"));
    perf->setNote("modern.world", text("modern.world", "console"));
    perf->setNote("variable refresh",
                  driverAsked ? vrrStatusReport(vrrWatch)
                              : "the driver not asked (VSync off, the players' pacing, or display.vrr names it)");
}

PublishedFrame HostSetup::publishFrame(bool turbo, bool discChanging, bool renderPaused, const VblankSpans& spans)
{
    PublishedFrame published;
    published.frame = frameNumber();
    published.input = frameInput();
    if (machine) {
        published.hasCommands = !machine->gpu.publishedDraws.empty();
        published.displayLine = int32_t(machine->gpu.publishedDisplay.startY);
    }
    published.vsync = settings.getBool(setting::displayVsync);
    published.vrr = readVrrSetting(settings.getString(setting::displayVrr));
    published.maxFps = readMaxFps(settings.getString(setting::displayMaxFps));
    published.composedWindow = settings.getBool(setting::composedWindow);
    if (window && window->window) {
        if (window->window->minimised())
            published.hiddenReason = "minimised";
        else if (window->sessionLocked)
            published.hiddenReason = "the session locked";
        else if (window->displayOff)
            published.hiddenReason = "the display switched off";
    }
    if (window && window->sizeMoveEnded) {
        window->sizeMoveEnded = false;
        published.windowDragged = true;
    }
    published.turbo = turbo;
    published.discChanging = discChanging;
    published.renderPaused = renderPaused;
    published.spans = spans;
    published.stageParts[0] = stageCheckMs;
    published.stageParts[1] = stageDecideMs;
    published.stageParts[2] = stageApplyMs;
    stageCheckMs = stageDecideMs = stageApplyMs = -1.0;
    return published;
}

} // namespace qv
