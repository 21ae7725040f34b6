#include "app/startup/slice_hook.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <limits>

#include "app/disc/disc_checks.h"
#include "app/input/host_keys.h"
#include "app/settings/build_id.h"
#include "app/startup/host_objects.h"
#include "base/time_units.h"
#include "console/cpu_context.h"
#include "console/interrupt_delivery.h"
#include "console/lifted_runtime.h"
#include "console/system.h"
#include "cpu/instruction_math.h"
#include "cpu/registers.h"
#include "platform/clock.h"
#include "render/renderer.h"

namespace qv {

namespace {

// The window's title is set at most this often.
constexpr int64_t titleEveryNs = 500'000'000;
// The host's own hold looks at the window and the debug port this often.
constexpr int64_t holdEveryNs = 16'000'000;

void followOverlay(HostObjects& host, System& machine)
{
    rec::Runtime& runtime = host.runtime;
    const uint32_t marker = machine.bus.read32(runtime.overlayMarkerAddress());
    if (marker == host.slice.lastOverlayMarker)
        return;
    host.slice.lastOverlayMarker = marker;
    const int overlay = runtime.findOverlayByMarker(marker);
    if (overlay >= 0)
        runtime.selectOverlay(overlay);
}

void setWindowTitle(HostObjects& host, System& machine, int64_t now)
{
    SliceState& slice = host.slice;
    if (slice.titleSuffix.empty())
        slice.titleSuffix = "   build " + buildId();
    const std::string& name = host.setup.titleName.empty() ? std::string("PlayStation") : host.setup.titleName;
    // While the renderer is lent its name comes from the host pictures, so the title reaches no backend.
    std::string rendererName = host.pictures->rendererName();
    if (rendererName.empty()) {
        IRenderer* renderer = host.setup.presentation.current();
        rendererName = renderer ? renderer->name() : "";
    }
    char title[201];
    std::snprintf(title, sizeof title, "%s - recompiled   frame %" PRIu64 "   %ux%u   %s%s%s%s", name.c_str(),
                  machine.frameCounter, unsigned(machine.gpu.display.width), unsigned(machine.gpu.display.height),
                  rendererName.c_str(), slice.turbo ? "   [turbo]" : "", "", slice.titleSuffix.c_str());
    host.window.setTitle(title);
    slice.titleTime = now;
}

// The hold the host's keys ask for (P, or the end of a step) when no debugger holds the
// run: the window's messages, the held game's picture and the debug port, until a key or
// a client lets the run go on.
void holdForKeys(HostObjects& host)
{
    DebugServer& debug = host.debug;
    while (debug.paused) {
        host.window.pumpMessages();
        if (!host.window.open)
            throw Quit{};
        debug.service();
        if (debug.quitRequested)
            throw Quit{};
        if (!debug.paused)
            break;
        host.pictures->presentHeld();
        plat::sleepNs(holdEveryNs);
    }
}

} // namespace

void frameWork(HostObjects& host, System& machine)
{
    SliceState& slice = host.slice;
    HostSetup& setup = host.setup;
    // A key in the message pump may hold the run as well as the debug server's poll.
    const uint64_t holdsBefore = host.debug.holds;
    const int64_t markTime = plat::monotonicNs();
    host.pipeline.markFrame(machine.frameCounter, slice.frameWorkEnd == 0 ? 0.0 : msOf(markTime - slice.frameWorkEnd));

    machine.vblank();
    if (setup.hooks.recall)
        setup.hooks.recall("the game's vblank");

    VblankSpans spans;
    int64_t start = plat::monotonicNs();
    host.window.pumpMessages();
    if (!host.window.open)
        throw Quit{};
    int64_t end = plat::monotonicNs();
    spans.pumpMs = msOf(end - start);

    start = end;
    host.sound.takeFrame(machine.spu, monotonicMs(), host.pipeline.pacedMs());
    end = plat::monotonicNs();
    spans.soundMs = msOf(end - start);

    start = end;
    setup.updateAdvancedStage();
    bool discStep = false;
    if (setup.machine) {
        const int64_t discStart = plat::monotonicNs();
        discStep = host.discChange.step(machine, setup.titleModule, setup.titles, liftAcceptance(host.runtime));
        spans.discMs = msOf(plat::monotonicNs() - discStart);
    }
    end = plat::monotonicNs();
    spans.stageMs = msOf(end - start);

    host.pipeline.paceVblank(setup.publishFrame(slice.turbo, discStep, host.hold.renderWhileHeld, spans));

    host.debug.poll();
    if (host.debug.quitRequested)
        throw Quit{};
    holdForKeys(host);
    // The time the game stood still is no frame's interval.
    if (host.debug.holds != holdsBefore)
        host.pipeline.framePace().restart();
    const PadState debugger = host.debug.padOverride();

    setup.applyAspect();
    setup.applyCameraMode();
    host.operandBinding.apply(host.profile.operands);

    host.input->readInput(machine, host.window, machine.frameCounter, debugger);

    const int64_t now = plat::monotonicNs();
    if (now - slice.titleTime > titleEveryNs)
        setWindowTitle(host, machine, now);

    if (!host.window.open)
        throw Quit{};
    slice.turbo = host.debug.runToFrame != 0 || host.debug.stepFrames > 0 || discStep || host.window.keyHeld(turboKey);
    host.pictures->countVblank();
    slice.frameWorkEnd = plat::monotonicNs();
}

void vblankHook(HostObjects& host, System& machine, rec::CpuContext& ctx)
{
    SliceState& slice = host.slice;
    if (!slice.titleTimeSet) {
        slice.titleTime = plat::monotonicNs();
        slice.titleTimeSet = true;
    }
    if (host.runtime.currentProgram())
        followOverlay(host, machine);

    const uint64_t cycles = ctx.cycles - ctx.cyclesAtSlice;
    const bool frameDue = slice.mark.pass(cycles);
    machine.tick(uint32_t(std::min<uint64_t>(cycles, std::numeric_limits<uint32_t>::max())), true);

    host.pipeline.pacer().presentBetweenFrames();

    if (frameDue)
        frameWork(host, machine);

    if (machine.interruptPending() && interruptsEnabled(ctx.cop0[cop0::status]))
        deliverInterrupt(ctx);
}

} // namespace qv
