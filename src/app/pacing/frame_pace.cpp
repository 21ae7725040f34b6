#include "app/pacing/frame_pace.h"

#include "base/time_units.h"

#include <algorithm>

namespace qv {

void FramePace::beginSample(uint64_t frame, double markGapMs)
{
    current_ = Sample{};
    current_.frame = frame;
    current_.markGapMs = markGapMs;
}

bool FramePace::takeTick(int64_t tick, bool paced, double waitedMs, double toVblankMs)
{
    current_.sinceStartMs = msOf(tick - runStart_);
    current_.waitedMs = waitedMs;
    current_.toVblankMs = toVblankMs;
    const bool measured = paced && !restarted_ && lastTick_ != 0;
    current_.intervalMs = measured ? msOf(tick - lastTick_) : 0.0;
    lastTick_ = tick;
    restarted_ = false;
    return measured;
}

void FramePace::restart()
{
    restarted_ = true;
}

void FramePace::finishSample(double presentLagMs, bool hasCommands, int32_t displayLine, bool measured)
{
    current_.presentLagMs = presentLagMs;
    current_.hasCommands = hasCommands;
    current_.displayLine = displayLine;
    if (measured)
        keep(current_);
}

void FramePace::keep(const Sample& sample)
{
    samples_[size_t(cursor_)] = sample;
    cursor_ = (cursor_ + 1) % capacity;
    count_ = std::min(count_ + 1, capacity);
}

const FramePace::Sample& FramePace::held(int32_t i) const
{
    const int32_t slot = ((cursor_ - count_ + i) % capacity + capacity) % capacity;
    return samples_[size_t(slot)];
}

void FramePace::clear(int64_t nowNs)
{
    count_ = 0;
    restarted_ = true;
    runStart_ = nowNs;
}

} // namespace qv
