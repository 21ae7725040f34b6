// The pacing report's texts on the frame clock, its sleeps and the players' pacing.

#include "app/pacing/frame_clock.h"
#include "app/pacing/players_pacing.h"
#include "base/format_text.h"

#include <cmath>

namespace qv {

namespace {

using ull = unsigned long long;

// A figure too small to show prints as 0, never as -0.00.
double shown(double ms)
{
    return std::fabs(ms) < 0.005 ? 0.0 : ms;
}

} // namespace

std::string FrameClock::report()
{
    std::string text;
    if (locked || nudged)
        text = formatCut(520,
                         "the clock: its ticks kept %.2f ms %s a refresh of the display (%.3f ms, %d a tick), %s by "
                         "%.3f ms at the last; %llu times begun again, behind by more than a tick",
                         leadMs, "before", timing.periodMs, timing.refreshesPerFrame,
                         locked ? "there" : "moving toward it, off", phaseMs, ull(restarts));
    else
        text = formatCut(520, "the clock: free at 60 Hz, %s; %llu times begun again, behind by more than a tick",
                         lockText.c_str(), ull(restarts));
    return text + sleepReport();
}

std::string FrameClock::sleepReport()
{
    if (total.count == 0)
        return "; no sleep yet";
    const int64_t now = int64_t(std::floor(double(source_->now()) / 1e9));
    SleepSecond minute;
    for (int64_t second = now; second > now - 60; --second) {
        const size_t slot = size_t((second % 60 + 60) % 60);
        const SleepSecond& s = seconds[slot];
        if (secondHeld[slot] != second || s.count == 0)
            continue;
        minute.count += s.count;
        minute.preciseCount += s.preciseCount;
        minute.overshootTotalMs += s.overshootTotalMs;
        if (s.overshootMaxMs > minute.overshootMaxMs)
            minute.overshootMaxMs = s.overshootMaxMs;
    }
    const double minuteMean = minute.count ? minute.overshootTotalMs / double(minute.count) : 0.0;
    std::string text = formatCut(
        401,
        "; its sleeps woke %.2f ms past the time asked on the average and %.2f at the most over the last minute (%llu "
        "sleeps, %llu of them asked of the high-resolution timer), %.2f and %.2f since the start (%llu, %llu)",
        shown(minuteMean), shown(minute.overshootMaxMs), ull(minute.count), ull(minute.preciseCount),
        shown(total.overshootTotalMs / double(total.count)), shown(total.overshootMaxMs), ull(total.count),
        ull(total.preciseCount));
    if (!preciseWanted)
        text += "; `frametime schedule off`: Windows asked for nothing, the modern pacing sleeping with Sleep";
    const std::string described = source_->describe();
    if (!described.empty())
        text += "; " + described;
    return text;
}

std::string PlayersPacing::report()
{
    const int32_t held = holdRefreshes();
    const std::string pacing =
        held <= 0 ? formatCut(161, "each picture at once on the clock's tick, never torn%s",
                              vsync ? " (VSync on, but this display or backend cannot pace the game)" : "")
                  : formatCut(161, "VSync on, the display pacing the game, each present holding %d refresh%s", held,
                              held == 1 ? "" : "es");
    std::string text = formatCut(
        1024,
        "display: the players' pacing (the engine draws no world): %llu pictures built, %llu presents; %llu replaced "
        "by the next before they were presented, %llu presented at once while running uncapped; the game past its "
        "tick %llu times\n  the display's own count: %llu presents seen shown, %llu held longer than asked\n  %s\n",
        ull(vblanks), ull(presents), ull(replaced), ull(unpacedPresents), ull(lateTicks), ull(log.seenShown()),
        ull(log.heldLonger()), pacing.c_str());
    if (!lostReason.empty())
        text += "  the device lost (" + lostReason + "): nothing shown, each tick waited for on the host's clock\n";
    return text;
}

} // namespace qv
