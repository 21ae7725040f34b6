#include "app/pacing/frame_clock.h"
#include "base/time_units.h"

#include "app/pacing/display_pacer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qv {

namespace {

void addSleep(SleepSecond& record, bool precise, double overshootMs)
{
    record.overshootMaxMs = record.count == 0 ? overshootMs : std::max(record.overshootMaxMs, overshootMs);
    record.count += 1;
    if (precise)
        record.preciseCount += 1;
    record.overshootTotalMs += overshootMs;
}

} // namespace

DisplayTiming DisplayTiming::fromCompositor(double periodMs, double vblankMs, int32_t hz)
{
    DisplayTiming timing;
    if (hz > 0) {
        const double nominal = 1000.0 / hz;
        if (std::fabs(periodMs - nominal) > 0.01 * nominal)
            periodMs = nominal;
    }
    if (!(periodMs > 1.0 && periodMs < 100.0))
        return timing;
    timing.valid = true;
    timing.periodMs = periodMs;
    timing.vblankMs = vblankMs;
    long perFrame = std::lround(FrameClock::frameMs / periodMs);
    if (perFrame < 1 || std::fabs(double(perFrame) * periodMs - FrameClock::frameMs) > 0.2)
        perFrame = 0;
    timing.refreshesPerFrame = int32_t(perFrame);
    return timing;
}

FrameClock::FrameClock(Source& clockSource) : source_(&clockSource)
{
    nextTick = clockSource.now();
    std::fill(std::begin(secondHeld), std::end(secondHeld), -1);
}

void FrameClock::useSource(Source& clockSource)
{
    source_ = &clockSource;
}

void FrameClock::beginTicksAt(int64_t ns)
{
    nextTick = ns;
}

void FrameClock::setExactTicks(bool exact)
{
    exactTicks = exact;
}

void FrameClock::setRefreshHz(int32_t hz)
{
    refreshHz = hz;
}

void FrameClock::setLockOn(bool on)
{
    lockOn = on;
}

void FrameClock::setPreciseWanted(bool wanted)
{
    preciseWanted = wanted;
}

void FrameClock::usePreciseSleeps(bool precise)
{
    if (precise == preciseSleeps)
        return;
    preciseSleeps = precise;
    source_->keepTimerResolution(precise);
}

bool FrameClock::advance(int64_t& startNs)
{
    int64_t step = tickNs;
    if (exactTicks) {
        const int64_t r = remainder + 1'000'000'000;
        step = r / 60;
        remainder = r % 60;
    }
    nextTick += step;
    startNs = source_->now();
    if (nextTick > startNs)
        return true;
    if (startNs - nextTick > tickNs) {
        restarts += 1;
        nextTick = startNs;
    }
    toVblankMs = -1.0;
    return false;
}

double FrameClock::finishWait(int64_t startNs)
{
    const double remaining = msOf(nextTick - source_->now());
    if (remaining > 1.5)
        sleep(remaining - 1.5);
    // The last 1.5 ms are left to the source's wait for the tick's own instant, which a
    // sleep of a duration would overshoot.
    source_->spinUntil(nextTick);
    toVblankMs = msToVblank();
    return msOf(source_->now() - startNs);
}

double FrameClock::tick()
{
    int64_t start = 0;
    if (!advance(start))
        return 0.0;
    lockToRefresh();
    return finishWait(start);
}

double FrameClock::waitTick(DisplayPacer& pacer)
{
    int64_t start = 0;
    if (!advance(start))
        return 0.0;
    lockToRefresh();
    // The last 1.5 ms are kept for the spin. A present that found no room ends the
    // presenting, so a renderer that answers at once cannot hold the wait in a loop.
    double remaining = msOf(nextTick - source_->now());
    while (remaining > 1.5 && pacer.dueToPresent()) {
        if (!pacer.presentInWait(remaining - 1.5))
            break;
        remaining = msOf(nextTick - source_->now());
    }
    return finishWait(start);
}

DisplayTiming FrameClock::askTiming()
{
    return source_->displayTiming(exactTicks ? refreshHz : 0);
}

void FrameClock::lockToRefresh()
{
    locked = nudged = false;
    timing = askTiming();
    stepMs = 0.0;
    driftMs = -1.0;
    if (timing.valid) {
        if (lastVblankMs > 0.0 && timing.vblankMs > lastVblankMs + 0.5) {
            const double n = (timing.vblankMs - lastVblankMs) / timing.periodMs;
            driftMs = std::fabs(n - std::nearbyint(n)) * timing.periodMs;
        }
        lastVblankMs = timing.vblankMs;
    }
    if (exactTicks) {
        lockText = "its ticks its own, whatever the display does";
        return;
    }
    if (!lockOn) {
        lockText = "kept off (`frametime lock off`)";
        return;
    }
    if (!timing.valid) {
        lockText = "the compositor gave no refresh to keep it against";
        return;
    }
    if (timing.refreshesPerFrame == 0) {
        char text[120];
        std::snprintf(text, sizeof text, "the display refreshes every %.3f ms, not a whole number of times a tick",
                      timing.periodMs);
        lockText = text;
        return;
    }
    const double period = timing.periodMs;
    double phase = std::fmod(msOf(nextTick) - timing.vblankMs, period);
    if (phase < 0)
        phase += period;
    leadMs = std::min(period - 0.15, 4.0);
    double off = phase - (period - leadMs);
    if (off > period / 2)
        off -= period;
    else if (off < -period / 2)
        off += period;
    phaseMs = off;
    stepMs = std::clamp(-off / 4, -0.25, 0.25);
    nextTick += std::llrint(stepMs * 1000) * 1000;
    nudged = true;
    locked = std::fabs(off) < 0.25;
}

void FrameClock::sleep(double ms)
{
    const int64_t t0 = source_->now();
    if (preciseSleeps)
        source_->sleepPrecise(ms);
    else
        source_->sleepMs(ms);
    const int64_t t1 = source_->now();
    const double overshoot = msOf(t1 - t0) - std::max(ms, 0.0);
    const int64_t second = int64_t(std::floor(double(t1) / 1e9));
    const size_t slot = size_t(((second % 60) + 60) % 60);
    if (secondHeld[slot] != second) {
        seconds[slot] = SleepSecond{};
        secondHeld[slot] = second;
    }
    addSleep(seconds[slot], preciseSleeps, overshoot);
    addSleep(total, preciseSleeps, overshoot);
    if (firstSecond < 0)
        firstSecond = second;
}

double FrameClock::msToVblank()
{
    const DisplayTiming now = askTiming();
    if (!now.valid)
        return -1.0;
    double p = std::fmod(msOf(source_->now()) - now.vblankMs, now.periodMs);
    if (p < 0)
        p += now.periodMs;
    return now.periodMs - p;
}

double snapToVblank(double t, bool snap, bool engine, double nextCappedMs, const DisplayTiming& timing)
{
    if (!snap)
        return t;
    if (engine && t < nextCappedMs && nextCappedMs <= t + timing.periodMs / 2)
        t = nextCappedMs;
    t += timing.periodMs / 2;
    if (!timing.valid)
        return t;
    return timing.vblankMs + std::floor((t - timing.vblankMs) / timing.periodMs) * timing.periodMs;
}

std::string refreshNote(const DisplayTiming& timing)
{
    if (!timing.valid)
        return "the compositor gave none";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f ms, %d a tick", timing.periodMs, timing.refreshesPerFrame);
    return text;
}

double nextSlot(double slot, double step, double now)
{
    if (step <= 0)
        return now;
    double a = slot + step;
    if (now > a + step / 2)
        a += std::floor((now - step / 2 - a) / step) * step;
    while (a + step / 2 < now)
        a += step;
    return a;
}

} // namespace qv
