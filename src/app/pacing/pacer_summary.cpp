// What one second of the modern pacing comes to, for the limits of the world's pictures.

#include "app/pacing/display_pacer.h"

namespace qv {

PacingSummary DisplayPacer::pacingSummary(int64_t second) const
{
    const PresentCounters c = secondCounters(seconds, second);
    // The second's own mean, or the smoothed one when the second has no sample.
    const auto mean = [](double sum, uint64_t count, const Smoothed& smoothed) {
        if (count > 0)
            return sum / double(count);
        return smoothed.samples > 0 ? smoothed.mean : 0.0;
    };
    PacingSummary s;
    s.vsync = vsync;
    s.maxFps = maxFps;
    s.costMs = mean(c.costSumMs, c.costCount, loop.cost);
    s.lagMs = mean(c.lagSumMs, c.lagCount, loop.lag);
    s.lateMs = mean(c.lateTotal, c.lateCount, late);
    s.timed = lowLatencyOn || !untimed;
    s.mainThreadPresents = !threadOwn;
    s.stepsPerSecond = 60;
    if (untimed) {
        s.mode = vsync && vrrOn() ? 1 : 0;
        s.refreshHz = refreshHz;
        return s;
    }
    s.mode = 2;
    s.refreshHz = refreshMs > 0 ? 1000 / refreshMs : 0.0;
    s.hold = hold();
    s.limitByHold = maxFps > 0 && !(hostClockCap() > 0);
    s.refreshFollows = refreshFollows();
    return s;
}

} // namespace qv
