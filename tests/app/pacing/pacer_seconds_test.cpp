#include "app/pacing/display_pacer.h"

#include "app/pacing/pacer_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace qv {
namespace {

// Every counter of a second that is not zero, in the record's order.
std::string countersText(const PresentCounters& c)
{
    const std::pair<const char*, uint64_t> counts[] = {
        {"restarts", c.restarts},   {"late", c.lateTicks},
        {"no-wait", c.noWaitTicks}, {"at-data-end", c.heldAtDataEnd},
        {"replaced", c.replaced},   {"ran-out", c.runOutWaits},
        {"stalls", c.stalls},       {"lost", c.deviceLosses},
        {"hidden", c.hiddenSpells}, {"drags", c.dragPauses},
        {"vrr", c.vrrChanges},      {"world", c.worldPresents},
        {"costs", c.costCount},     {"lags", c.lagCount},
        {"lates", c.lateCount},
    };
    std::string text;
    for (const auto& [name, count] : counts)
        if (count != 0)
            text += " " + std::string(name) + " " + std::to_string(count);
    char sums[96];
    std::snprintf(sums, sizeof sums, " | cost %.3f lag %.3f late %.3f", c.costSumMs, c.lagSumMs, c.lateTotal);
    return text + sums;
}

std::string tableText(const DisplayPacer& pacer)
{
    std::string text;
    for (int64_t s = pacer.state().firstSecond; s >= 0 && s <= pacer.state().lastSecond; ++s) {
        const CounterSecond& entry = pacer.state().seconds[size_t(s % 60)];
        if (entry.second == s)
            text += "second " + std::to_string(s) + ":" + countersText(entry.counters) + "\n";
    }
    return text + "run:" + countersText(pacer.state().runTotals) + "\n";
}

TEST(PacerSecondsTest, EachSecondHoldsWhatTheCountersGrewInIt)
{
    test::PacerFixture p;
    p.display(60);
    p.renderer->caps.maxSyncInterval = 1;
    // The clock starts at 3 s: a second of the world at the display's rate, a tick into the
    // next. The first vblank's growth is the table's first snapshot.
    for (uint64_t frame = 1; frame <= 61; ++frame)
        p.vblank(frame, true, double(frame));
    // The host late by 5 ms once and the driver's word changed; then the window dragged once,
    // so the next vblank has no tick before it to be late for.
    p.source.clock.advance(5'000'000);
    p.pacer.setRefresh(0, 0.0, VrrState::Active, true);
    p.vblank(62, true, 62.0);
    p.pacer.pauseForDrag();
    // The game's own pictures of the modern pacing to the first tick of second 6.
    for (uint64_t frame = 63; frame <= 180; ++frame)
        p.vblank(frame);
    EXPECT_EQ(tableText(p.pacer), R"(second 3: world 58 lates 58 | cost 0.000 lag 0.000 late 0.000
second 4: drags 1 vrr 1 world 3 lates 59 | cost 0.000 lag 0.000 late 5.000
second 5: lates 60 | cost 0.000 lag 0.000 late 0.000
second 6: lates 1 | cost 0.000 lag 0.000 late 0.000
run: drags 1 vrr 1 world 61 lates 178 | cost 0.000 lag 0.000 late 5.000
)");
    // Seconds 3, 4 and 5 finished, each traced with its health line.
    EXPECT_EQ(std::count_if(p.record.kindLines.begin(), p.record.kindLines.end(),
                            [](const std::string& line) { return line[0] == 'h'; }),
              3);
    EXPECT_EQ(p.pacer.state().firstSecond, 3);
    // The reports' sums over the last seconds.
    EXPECT_EQ(secondsSum(p.pacer.state().seconds, 6, 2).lateCount, 61u);
    EXPECT_EQ(secondsSum(p.pacer.state().seconds, 26, 10).lateCount, 0u);
}

TEST(PacerSecondsTest, ACounterThatWentDownAddsNothing)
{
    // The pacer takes each second's growth from its last snapshot of the counters so.
    PresentCounters run, snapshot;
    for (const uint64_t changes : {4u, 1u, 2u}) {
        PresentCounters now;
        now.vrrChanges = changes;
        addCounters(run, counterGrowth(now, snapshot));
        snapshot = now;
    }
    EXPECT_EQ(run.vrrChanges, 5u);
}

} // namespace
} // namespace qv
