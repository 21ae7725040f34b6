#include "app/pacing/frame_pace.h"

#include "app/pacing/frame_clock_source.h"
#include <algorithm>

namespace qv {

FramePace::FramePace() : runStart(FrameClock::RealSource::instance().now()) {}

void FramePace::beginSample(uint64_t frame, double markGapMs)
{
    current = Sample{};
    current.frame = frame;
    current.markGapMs = markGapMs;
}

void FramePace::store()
{
    samples[size_t(cursor)] = current;
    cursor = (cursor + 1) % capacity;
    count = std::min(count + 1, capacity);
}

void FramePace::clear(int64_t nowNs)
{
    count = 0;
    restarted = true;
    runStart = nowNs;
}

} // namespace qv
