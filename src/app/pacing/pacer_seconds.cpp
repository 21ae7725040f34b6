// The pacer's counters taken into its table of the last 60 seconds, for the pacing reports.

#include "app/pacing/display_pacer.h"

#include <cmath>

namespace qv {

DisplayPacer::PresentCounters DisplayPacer::counters() const
{
    PresentCounters c;
    c.restarts = clock_.state().restarts;
    c.lateTicks = lateTicks;
    c.noWaitTicks = noWaitTicks;
    c.heldAtDataEnd = heldAtDataEnd;
    c.replaced = replaced;
    c.runOutWaits = runOutWaits;
    c.stalls = stalls;
    c.deviceLosses = deviceLosses;
    c.hiddenSpells = hiddenSpells;
    c.dragPauses = dragPauses;
    c.vrrChanges = vrrChanges;
    c.worldPresents = worldPresents;
    c.costSumMs = costSumMs;
    c.lagSumMs = lagSumMs;
    c.lateTotal = lateTotal;
    c.costCount = costCount;
    c.lagCount = lagCount;
    c.lateCount = lateCount;
    return c;
}

void DisplayPacer::noteSecond(double ms)
{
    const PresentCounters now = counters();
    if (snapshotDue) {
        snapshot = now;
        snapshotDue = false;
    }
    const PresentCounters grown = counterGrowth(now, snapshot);
    snapshot = now;
    const int64_t second = int64_t(std::floor(ms / 1000));
    if (lastSecond >= 0 && lastSecond < second)
        traceSecond(lastSecond, ms);
    if (lastSecond < 0 || lastSecond < second)
        lastSecond = second;
    CounterSecond& entry = seconds[size_t(second % int64_t(seconds.size()))];
    if (entry.second != second) {
        entry.second = second;
        entry.counters = {};
    }
    addCounters(entry.counters, grown);
    addCounters(runTotals, grown);
    if (firstSecond < 0)
        firstSecond = second;
}

} // namespace qv
