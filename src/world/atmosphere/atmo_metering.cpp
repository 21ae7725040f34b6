#include "world/atmosphere/atmo_stage.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace qv {

namespace {

// The readings over 1 % kept in the first list before the ring takes the later ones.
constexpr size_t kFirstKept = 8;

} // namespace

void AtmoStage::Metering::takeReading(uint32_t frame, float log2Luminance, float belowZero)
{
    if (!std::isfinite(log2Luminance) || (cutSet && frame < cutFrame))
        return;
    auto at = pending.end();
    while (at != pending.begin() && uint32_t(std::prev(at)->frame) > frame)
        --at;
    pending.insert(at, Reading{int32_t(frame), log2Luminance, belowZero});
    ++readingsTaken;
    belowBlack.any = true;
    belowBlack.lastShare = belowZero;
    if (belowZero > belowBlack.largestShare) {
        belowBlack.largestShare = belowZero;
        belowBlack.largestFrame = frame;
    }
    if (belowZero > 0.01f) {
        if (belowBlack.first.size() < kFirstKept)
            belowBlack.first.push_back({frame, belowZero});
        else
            belowBlack.ring[belowBlack.ringCount++ % BlendBelowBlack::ringSize] = {frame, belowZero};
    }
}

void AtmoStage::Metering::applyReading(const Reading& reading, float reference, float range, float time)
{
    const float wanted = 0.18f / std::exp2(reading.log2Luminance);
    const float newTarget = std::clamp(wanted, reference / range, reference * range);
    const ClockSlot& slot = clock[size_t(((reading.frame % clockSlots) + clockSlots) % clockSlots)];
    const float t = slot.frame == reading.frame ? slot.time : time;
    const bool first = !started;
    const float gap = started ? t - lastTime : 0.0f;
    lastTime = t;
    ++applied;
    lastLuminance = reading.log2Luminance;
    target = newTarget;
    const float current = exposure > 0.0f ? exposure : reference;
    const float stops = std::log2(newTarget / current);
    if (!first) {
        if (gap <= 0.0f) {
            ++repeatedRun;
            ++repeatedTotal;
            longestRun = std::max(longestRun, repeatedRun);
        } else {
            repeatedRun = 0;
        }
        if (gap > 0.1f)
            ++stalls;
    }
    const float step = gap > 0.0f ? std::min(gap, 0.1f) : repeatedRun > 7 ? 0.1f : 0.0f;
    const bool settled = std::fabs(stops) <= 0.02f;
    settledInRow = settled ? settledInRow + 1 : 0;
    if (first || settled) {
        exposure = newTarget;
        started = true;
    } else if (step > 0.0f) {
        // Brighter scenes (the exposure falling) are followed faster than darker ones.
        const float tau = stops < 0.0f ? 0.5f : 1.5f;
        exposure = current * std::exp2((1.0f - std::exp(-step / tau)) * stops);
    }
    const float moved = std::fabs(std::log2((exposure > 0.0f ? exposure : current) / current));
    if (moved > largestStep) {
        largestStep = moved;
        largestStepFrame = reading.frame;
    }
}

} // namespace qv
