#pragma once

// The display pacer's counters as one record, for a second of the run or the whole run,
// and the table of the last 60 seconds that the pacing reports sum.

#include <array>
#include <cstdint>

namespace qv {

struct PresentCounters {
    uint64_t restarts = 0; // the clock fell more than a tick behind and began again
    uint64_t lateTicks = 0;
    uint64_t noWaitTicks = 0;
    uint64_t heldAtDataEnd = 0; // holds where the world's data ends
    uint64_t replaced = 0;      // pictures replaced before the display had room
    uint64_t runOutWaits = 0;   // the backend's waits that ran out
    uint64_t stalls = 0;        // the backend's three-second runs of them
    uint64_t deviceLosses = 0;
    uint64_t hiddenSpells = 0;
    uint64_t dragPauses = 0;
    uint64_t vrrChanges = 0;
    uint64_t worldPresents = 0;
    double costSumMs = 0.0; // the pictures' loop's thread times
    double lagSumMs = 0.0;  // and their GPU times
    double lateTotal = 0.0; // the game's late time at its ticks
    uint64_t costCount = 0;
    uint64_t lagCount = 0;
    uint64_t lateCount = 0;
};

// One second's counters, stamped with the second of the steady clock they hold.
struct CounterSecond {
    int64_t second = -1; // -1: none yet
    PresentCounters counters;
};

// Indexed by the second mod 60.
using CounterSeconds = std::array<CounterSecond, 60>;

// What grew from `snapshot` to `now`: a count that went down adds nothing, and a sum grows
// only when its own count grew.
PresentCounters counterGrowth(const PresentCounters& now, const PresentCounters& snapshot);
void addCounters(PresentCounters& into, const PresentCounters& more);
// The sum of the last n seconds (at most 60) up to `second`, of entries whose stamps match.
PresentCounters secondsSum(const CounterSeconds& table, int64_t second, int n);

} // namespace qv
