#include "render/present_timings.h"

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

    for (Accumulator& a : accumulators) {
        a.totalMs += a.pendingMs;
        a.pendingMs = 0.0;
    }
    if (!accumulators.empty())
        ++recordsWithAccumulators;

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

} // namespace qv
