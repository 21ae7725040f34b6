// The pacer's side of a lend of the renderer: the plan it gives the pictures' loop, the
// record it takes back after the recall, and the pacing summed up for the reports.

#include "app/display/renderer_in_force.h"
#include "app/pacing/display_pacer.h"

#include <algorithm>

namespace qv {

namespace {

// Under a display's top refresh when it follows the presents: 144 Hz gives 138.24.
double underTop(double hz)
{
    return hz > 0 ? hz - hz * hz / 3600 : 0.0;
}

// The smaller of two caps where both are set, else the one set, else none (0).
double smallerCap(double a, double b)
{
    if (a > 0 && b > 0)
        return std::min(a, b);
    return a > 0 ? a : b > 0 ? b : 0.0;
}

} // namespace

PictureLoop::Plan DisplayPacer::planLend(bool pacedVblank)
{
    PictureLoop::Plan plan;
    plan.frame = frame;
    plan.state = loop;
    if (!lendable(pacedVblank) || !engineRate)
        return plan;
    plan.lend = true;
    plan.baseMs = lastTickMs;
    plan.baseFrame = nextFrame;

    const double top = underTop(refreshHz);
    double cap = 0.0;
    if (!vsync)
        cap = maxFps > 0 ? maxFps : 0.0;
    else if (vrrOn() && caps.lowLatency)
        cap = smallerCap(maxFps, top);
    else if (caps.maxSyncInterval > 0)
        cap = hostClockCap();
    else
        cap = smallerCap(maxFps, vrrOn() ? top : 0.0);
    plan.capPeriodMs = cap > 0 ? 1000.0 / cap : 0.0;

    plan.lowLatency = lowLatencyOn;
    plan.untimed = untimed;
    plan.paced = !(lowLatencyOn || untimed);
    plan.hold = hold();
    plan.holdMs = plan.hold * refreshMs;
    plan.interval = untimed ? (vsync && caps.maxSyncInterval > 0 ? 1 : 0) : plan.hold;
    plan.timing = clock_.state().timing;
    plan.snapToRefresh = vsync && !untimed && plan.timing.valid && !refreshFollows();
    return plan;
}

void DisplayPacer::takeLendRecord(const PictureLoop::Record& record)
{
    if (!record.ran)
        return;
    const double shown = std::max(record.state.shownTime, loop.shownTime);
    loop = record.state;
    loop.shownTime = shown;
    if (record.anyPresented && !presented) {
        presented = true;
        firstPresentTime = record.firstPresent;
    }
    presents += record.presented;
    worldPresents += record.presented;
    if (untimed)
        unsyncedPresents += record.presented;
    worldPosedAgain += record.posed;
    refusedPoses += record.poseRefused;
    heldAtLast += record.heldAtLast;
    heldAtDataEnd += record.atDataEnd;
    driverBegun += record.driverBegun;
    afterShown += record.afterShown;

    const double now = nowMs();
    if (record.stoodStill > 0) {
        stoodStill += record.stoodStill;
        noteAt(now, "the display's count of the pictures it has shown stood still: the next begun on the chain's "
                    "room, and the count not gone by for five seconds");
    }
    if (record.atDataEnd > 0 && !worldHeldNoted)
        noteAt(now, "the world held where its data ends: the game behind its clock");
    worldHeldNoted = record.atDataEnd > 0;

    costSumMs += record.costSumMs;
    costCount += record.costCount;
    lagSumMs += record.lagSumMs;
    lagCount += record.lagCount;
    if (record.refreshHz > 0) {
        refreshHz = record.refreshHz;
        clock_.setRefreshHz(record.refreshHz);
    }
    // Asking the set for the renderer runs its access hook, as any reach of a backend does.
    if (record.anyPresented && renderers)
        checkDevice(inForce(), record.lastStats, now);
    updateLowLatency(now);
}

} // namespace qv
