#include "render/present/present_timings.h"

#include "platform/clock.h"

namespace qv {

void PresentTimings::startPhase(Phase phase)
{
    const auto i = static_cast<uint32_t>(phase);
    phaseMarks[i] = plat::monotonicNs();
    running[i] = true;
}

void PresentTimings::stopPhase(Phase phase)
{
    const auto i = static_cast<uint32_t>(phase);
    if (!running[i])
        return;
    phases[i] += double(plat::monotonicNs() - phaseMarks[i]) / 1e6;
    running[i] = false;
}

void PresentTimings::record(uint64_t present, uint64_t gameFrame)
{
    FrameTimes times;
    times.phases = phases;
    for (double ms : phases)
        times.all += ms;
    times.present = present;
    times.gameFrame = gameFrame;
    phases.fill(0.0);

    named.fold();

    if (frames.size() < kRing)
        frames.push_back(times);
    else
        frames[count % kRing] = times;
    ++count;

    lastLanes = lanes;
    lanes.fill(Lane{});
    marked = false;
}

const PresentTimings::FrameTimes* PresentTimings::newest() const
{
    return count == 0 ? nullptr : &frames[(count - 1) % kRing];
}

void PresentTimings::clear()
{
    frames.clear();
    count = 0;
    named.clear();
    phases.fill(0.0);
    phaseMarks.fill(0);
    running.fill(false);
    lanes.fill(Lane{});
    lastLanes.fill(Lane{});
    marked = false;
}

} // namespace qv
