#include "app/pacing/present_counters.h"

#include <algorithm>

namespace qv {

namespace {

uint64_t grown(uint64_t now, uint64_t then)
{
    return now > then ? now - then : 0;
}

} // namespace

PresentCounters counterGrowth(const PresentCounters& now, const PresentCounters& snapshot)
{
    PresentCounters g;
    g.restarts = grown(now.restarts, snapshot.restarts);
    g.lateTicks = grown(now.lateTicks, snapshot.lateTicks);
    g.noWaitTicks = grown(now.noWaitTicks, snapshot.noWaitTicks);
    g.heldAtDataEnd = grown(now.heldAtDataEnd, snapshot.heldAtDataEnd);
    g.replaced = grown(now.replaced, snapshot.replaced);
    g.runOutWaits = grown(now.runOutWaits, snapshot.runOutWaits);
    g.stalls = grown(now.stalls, snapshot.stalls);
    g.deviceLosses = grown(now.deviceLosses, snapshot.deviceLosses);
    g.hiddenSpells = grown(now.hiddenSpells, snapshot.hiddenSpells);
    g.dragPauses = grown(now.dragPauses, snapshot.dragPauses);
    g.vrrChanges = grown(now.vrrChanges, snapshot.vrrChanges);
    g.worldPresents = grown(now.worldPresents, snapshot.worldPresents);
    g.costCount = grown(now.costCount, snapshot.costCount);
    g.lagCount = grown(now.lagCount, snapshot.lagCount);
    g.lateCount = grown(now.lateCount, snapshot.lateCount);
    g.costSumMs = g.costCount ? now.costSumMs - snapshot.costSumMs : 0.0;
    g.lagSumMs = g.lagCount ? now.lagSumMs - snapshot.lagSumMs : 0.0;
    g.lateTotal = g.lateCount ? now.lateTotal - snapshot.lateTotal : 0.0;
    return g;
}

void addCounters(PresentCounters& into, const PresentCounters& more)
{
    into.restarts += more.restarts;
    into.lateTicks += more.lateTicks;
    into.noWaitTicks += more.noWaitTicks;
    into.heldAtDataEnd += more.heldAtDataEnd;
    into.replaced += more.replaced;
    into.runOutWaits += more.runOutWaits;
    into.stalls += more.stalls;
    into.deviceLosses += more.deviceLosses;
    into.hiddenSpells += more.hiddenSpells;
    into.dragPauses += more.dragPauses;
    into.vrrChanges += more.vrrChanges;
    into.worldPresents += more.worldPresents;
    into.costSumMs += more.costSumMs;
    into.lagSumMs += more.lagSumMs;
    into.lateTotal += more.lateTotal;
    into.costCount += more.costCount;
    into.lagCount += more.lagCount;
    into.lateCount += more.lateCount;
}

PresentCounters secondsSum(const CounterSeconds& table, int64_t second, int n)
{
    PresentCounters sum;
    n = std::min(n, int(table.size()));
    for (int back = 0; back < n; ++back) {
        const int64_t s = second - back;
        if (s < 0)
            break;
        const CounterSecond& entry = table[size_t(s % int64_t(table.size()))];
        if (entry.second == s)
            addCounters(sum, entry.counters);
    }
    return sum;
}

} // namespace qv
