// The pacing report: the health of the last minute, the counts, the display, the variable
// refresh, the device and the window, and the clock.

#include "app/pacing/pacing_report.h"

#include "app/pacing/display_pacer.h"
#include "app/pacing/pacing_summary.h"
#include "app/pacing/world_limits.h"
#include "base/format_text.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

using ull = unsigned long long;

// The display text; formed before the view, while the pictures' thread may still count.
std::string displayText(const PacerState& p, const PresentLog& log)
{
    return formatCut(
        900,
        "display: %llu pictures built (%llu of the engine's world), %llu presents (%llu of a picture already shown, "
        "holding the rest of its tick); %llu replaced by the next before the display had room, %llu presented at "
        "once while running uncapped; the game past its tick %llu times\n  the display's own count: %llu presents "
        "seen shown, %llu held longer than asked\n  the world drawn at the display's rate: %llu presents, %llu of "
        "them posed again (%llu refused); the world held where the last picture was %llu times, where its data ends "
        "%llu (the game behind its clock)\n  ",
        ull(p.vblanks), ull(p.engineRateVblanks), ull(p.presents), ull(p.presentsAgain), ull(p.replaced),
        ull(p.unpacedPresents), ull(p.lateTicks), ull(log.seenShown()), ull(log.heldLonger()), ull(p.worldPresents),
        ull(p.worldPosedAgain), ull(p.refusedPoses), ull(p.heldAtLast), ull(p.heldAtDataEnd));
}

std::string worldPicturesText(const PacerState& p)
{
    const int32_t hold = p.untimed ? 0 : p.hold();
    const Smoothed& lag = p.loop.lag;
    const std::string gpu = lag.samples == 0 ? std::string("not measured")
                                             : formatCut(65, "%.2f ms (deviation %.2f)", lag.mean, lag.deviation);
    return formatCut(560,
                     "world pictures: each held %d refresh%s (%.3f ms each); a picture's thread time %.2f ms "
                     "(deviation %.2f), its GPU's %s; the game's %.2f ms a tick (deviation %.2f)",
                     hold, hold == 1 ? "" : "es", p.refreshMs, p.loop.cost.mean, p.loop.cost.deviation, gpu.c_str(),
                     p.late.mean, p.late.deviation);
}

std::string variableRefreshText(const PacerState& p)
{
    const char* setting = p.vrrSetting == 1 ? "on" : p.vrrSetting == 2 ? "off" : "auto";
    const char* lowLatency = p.lowLatencyOn      ? "now so"
                             : p.caps.lowLatency ? "the backend can; not now"
                                                 : "the backend cannot";
    return formatCut(640,
                     "; variable refresh %s, the driver says %s; %llu presents on their time (%llu of them drawn "
                     "ahead of it); %llu world pictures begun when the driver said (%s), %llu once the one before "
                     "was on the screen (the display's count of what it has shown stood still %llu times)",
                     setting, vrrStateWord(p.vrrState), ull(p.unsyncedPresents), ull(p.predrawnPresents),
                     ull(p.driverBegun), lowLatency, ull(p.afterShown), ull(p.stoodStill));
}

} // namespace

std::string countTimes(uint64_t n)
{
    return std::to_string(n) + (n == 1 ? " time" : " times");
}

void appendPart(std::string& list, const std::string& text)
{
    if (!list.empty())
        list += "; ";
    list += text;
}

PresentCounters secondCounters(const CounterSeconds& table, int64_t second)
{
    const int64_t size = int64_t(table.size());
    const CounterSecond& entry = table[size_t((second % size + size) % size)];
    return entry.second == second ? entry.counters : PresentCounters{};
}

PacingHealth pacingHealth(const PacerState& pacer, int64_t second, const PacingView& view)
{
    PacingHealth health;
    const int64_t first = pacer.firstSecond;
    if (first >= 0 && second >= first)
        health.seconds = int32_t(std::min<int64_t>(second - first + 1, 60));
    health.window = secondsSum(pacer.seconds, second, 60);
    health.totals = pacer.runTotals;
    if (first >= 0 && second - first > 1)
        health.lastSecondPictures = double(secondCounters(pacer.seconds, second - 1).worldPresents);

    const PresentCounters& w = health.window;
    if (view.lostInForce)
        appendPart(health.problems, "the device is lost (" + view.lostReason + "): nothing is drawn or presented");
    else if (w.deviceLosses > 0)
        appendPart(health.problems, "a device was lost " + countTimes(w.deviceLosses));
    if (w.restarts > 0)
        appendPart(health.problems, "the game's clock began again " + countTimes(w.restarts) +
                                        ": the game fell behind it by more than a tick, so it ran slow");
    if (w.stalls > 0)
        appendPart(health.problems,
                   "three seconds of waits for the display's room or the GPU ran out " + countTimes(w.stalls));
    if (w.runOutWaits > 0)
        appendPart(health.problems, std::to_string(w.runOutWaits) + (w.runOutWaits == 1 ? " present" : " presents") +
                                        " waited a second without the display's room");
    health.healthy = health.problems.empty();
    return health;
}

std::string pacingLine(const PacerState& pacer, int64_t second, const PacingSummary& summary, const PacingView& view)
{
    const PacingHealth health = pacingHealth(pacer, second, view);
    const std::string span = health.seconds >= 60 ? "over the last 60 s"
                                                  : "over its first " + std::to_string(health.seconds) + " s";
    std::string text = "the pacing: ";
    if (health.healthy)
        text += "healthy - " + span +
                " the game's clock never began again, no wait for the display's room or the GPU ran out, and no "
                "device was lost";
    else
        text += "not healthy - " + span + ", " + health.problems;
    const PresentCounters& w = health.window;
    const PresentCounters& t = health.totals;
    text += formatCut(
        2048, // room for every count at its widest
        "\n  %s, and since the modern pacing began: the game's clock begun again %llu (%llu); ticks past their time "
        "%llu (%llu); frames begun behind their clock %llu (%llu); world pictures held where its data ends %llu "
        "(%llu); pictures replaced before the display had room %llu (%llu); presents that waited a second without "
        "room %llu (%llu); three-second stalls %llu (%llu); devices lost %llu (%llu); the window came to show nothing "
        "%llu (%llu); pauses %llu (%llu); changes of the driver's word on variable refresh %llu (%llu)\n  world "
        "pictures: ",
        span.c_str(), ull(w.restarts), ull(t.restarts), ull(w.lateTicks), ull(t.lateTicks), ull(w.noWaitTicks),
        ull(t.noWaitTicks), ull(w.heldAtDataEnd), ull(t.heldAtDataEnd), ull(w.replaced), ull(t.replaced),
        ull(w.runOutWaits), ull(t.runOutWaits), ull(w.stalls), ull(t.stalls), ull(w.deviceLosses), ull(t.deviceLosses),
        ull(w.hiddenSpells), ull(t.hiddenSpells), ull(w.dragPauses), ull(t.dragPauses), ull(w.vrrChanges),
        ull(t.vrrChanges));
    if (!view.engineWorld)
        text += "none drawn now: the pictures are the game's own, one a tick";
    else if (view.lostInForce)
        text += "none drawn: the device is lost";
    else if (view.hiddenPaced)
        text += "none drawn while the window shows nothing";
    else
        text += (health.lastSecondPictures >= 0
                     ? formatCut(65, "%.0f a second over the last second", health.lastSecondPictures)
                     : std::string("not yet a whole second of them")) +
                ". What limits them, by what they cost over that second: " + limitsText(summary, worldLimits(summary));
    return text + "\n";
}

std::string deviceAndWindowText(const PacerState& pacer, const PacingView& view)
{
    std::string text = "  the device: ";
    text += view.lostInForce
                ? "lost (" + view.lostReason + "), no picture drawn or presented since, the game on by the clock"
                : std::string("not lost");
    text += formatCut(161,
                      "; %llu times three seconds of waits for room or the GPU ran out, the device not lost\n  the "
                      "window: ",
                      ull(pacer.statsStalls));
    if (pacer.hiddenReason.empty())
        text += "shows";
    else if (pacer.busy)
        text += "shows nothing (" + pacer.hiddenReason +
                "), its pictures wanted all the same (the run driven over the debug port or replayed)";
    else if (pacer.paced)
        text += "shows nothing (" + pacer.hiddenReason + "): no picture of the world drawn or presented while it lasts";
    else
        text += "shows nothing (" + pacer.hiddenReason + "), the run not paced: every picture presented";
    text += formatCut(201,
                      "; it came to show nothing %llu times; %llu pauses the pacer was told of (the window dragged "
                      "or sized)\n",
                      ull(pacer.hiddenSpells), ull(pacer.dragPauses));
    return text;
}

PacingView DisplayPacer::view()
{
    PacingView v;
    v.lostInForce = lostBackendInForce();
    v.lostReason = lostReason;
    v.hiddenPaced = paced && hidden;
    v.engineWorld = modernPacing && engineRate;
    return v;
}

std::string DisplayPacer::report()
{
    const int64_t now = int64_t(std::floor(double(clock_.source().now()) / 1e9));
    if (!modernPacing)
        return players_.report() + clock_.report() + "\n";
    const std::string display = displayText(state(), log_);
    const PacingView v = view();
    std::string text = pacingLine(state(), now, pacingSummary(now - 1), v);
    text += display + worldPicturesText(state()) + "\n  " + describe() + variableRefreshText(state()) + "\n";
    if (driverWordText)
        text += "  " + driverWordText() + "\n";
    text += deviceAndWindowText(state(), v);
    return text + clock_.report() + "\n";
}

} // namespace qv
