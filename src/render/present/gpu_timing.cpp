#include "render/present/gpu_timing.h"

#include <algorithm>

namespace qv {

const char* GpuTiming::spanLabel(Span span)
{
    static constexpr const char* labels[kSpans] = {
        "scene",          "layer plane",     "sun chain",       "shafts",       "composite",    "atmosphere",
        "terrain",        "terrain shadows", "terrain foliage", "forest depth", "terrain cull", "canopy bake",
        "city buildings", "city structures", "city traffic",    "city depth",   "water waves",  "hud overlay",
        "host interface", "meter",           "scene depth",     "models",       "smoke",        "world scale",
        "upscaler",       "inset",
    };
    const uint32_t i = index(span);
    return i < kSpans ? labels[i] : "";
}

bool GpuTiming::readOldest(bool wait)
{
    Slot& slot = slots_[framesRead_ % kSlots];
    bool valid = true;
    if (!clock_->readTimes(framesRead_ % kSlots, wait, valid, slot.times.data(), kPoints))
        return false;
    if (framesRead_ >= firstToCount_)
        accumulate(slot, valid);
    ++framesRead_;
    return true;
}

void GpuTiming::beginFrame()
{
    if (!clock_ || !clock_->working())
        return;
    readBack(false);
    // The slot about to be used again must be read first, however long that takes.
    while (framesIssued_ - framesRead_ >= kSlots) {
        if (!readOldest(true)) {
            if (framesRead_ >= firstToCount_)
                ++framesLost_;
            ++framesRead_;
        }
    }
    current_ = uint32_t(framesIssued_ % kSlots);
    Slot& slot = slots_[current_];
    slot.began.fill(false);
    slot.ended.fill(false);
    slot.nested.fill(false);
    slot.probeCount = 0;
    slot.over = false;
    clock_->beginFrame(current_);
    frameOpen_ = true;
}

void GpuTiming::endFrame()
{
    if (!frameOpen_ || !clock_)
        return;
    clock_->endFrame(current_);
    frameOpen_ = false;
    ++framesIssued_;
}

void GpuTiming::beginSpan(Span span)
{
    const uint32_t s = index(span);
    if (!frameOpen_ || !clock_ || s >= kSpans)
        return;
    Slot& slot = slots_[current_];
    bool inside = false;
    for (uint32_t i = 0; i < kSpans; ++i)
        inside = inside || (slot.began[i] && !slot.ended[i]);
    slot.nested[s] = inside;
    clock_->stamp(current_, 2 * s);
    slot.began[s] = true;
}

void GpuTiming::endSpan(Span span)
{
    const uint32_t s = index(span);
    if (!frameOpen_ || !clock_ || s >= kSpans || !slots_[current_].began[s])
        return;
    clock_->stamp(current_, 2 * s + 1);
    slots_[current_].ended[s] = true;
}

void GpuTiming::probe(const std::string& label)
{
    if (!frameOpen_ || !clock_ || !probesOn_)
        return;
    Slot& slot = slots_[current_];
    if (slot.probeCount >= kProbes) {
        slot.over = true;
        return;
    }
    slot.probeLabels[slot.probeCount] = label;
    clock_->stamp(current_, kFirstProbePoint + slot.probeCount);
    ++slot.probeCount;
}

void GpuTiming::readBack(bool wait)
{
    if (!clock_)
        return;
    while (framesRead_ < framesIssued_) {
        if (!readOldest(wait))
            return;
    }
}

void GpuTiming::accumulate(const Slot& slot, bool valid)
{
    if (!valid) {
        ++framesLost_;
        return;
    }
    double frameMs = 0.0;
    for (uint32_t s = 0; s < kSpans; ++s) {
        // A span the frame never began (or never ended) adds nothing and is not counted as
        // measured in that frame.
        if (!slot.began[s] || !slot.ended[s])
            continue;
        const double d = std::max(slot.times[2 * s + 1] - slot.times[2 * s], 0.0);
        spanMs_[s] += d;
        spanWorstMs_[s] = std::max(spanWorstMs_[s], d);
        ++spanFrames_[s];
        if (!slot.nested[s]) {
            topLevelMs_ += d;
            frameMs += d;
        }
    }
    lastFrameMs_ = frameMs;
    ++framesCounted_;

    const uint32_t count = std::min(slot.probeCount, kProbes);
    if (count <= 1)
        return;
    ++probeFrames_;
    if (slot.over)
        ++overFrames_;
    for (uint32_t n = 1; n < count; ++n) {
        const double d = std::max(slot.times[kFirstProbePoint + n] - slot.times[kFirstProbePoint + n - 1], 0.0);
        const std::string& label = slot.probeLabels[n];
        auto total = std::find_if(probeTotals_.begin(), probeTotals_.end(),
                                  [&](const ProbeTotal& t) { return t.label == label; });
        if (total == probeTotals_.end()) {
            probeTotals_.push_back(ProbeTotal{uint32_t(probeTotals_.size() + 1), label, 0.0, 0, 0});
            total = probeTotals_.end() - 1;
        }
        total->ms += d;
        if (total->lastFrame != probeFrames_) {
            ++total->frames;
            total->lastFrame = probeFrames_;
        }
    }
}

void GpuTiming::reset()
{
    spanMs_.fill(0.0);
    spanWorstMs_.fill(0.0);
    spanFrames_.fill(0);
    framesCounted_ = 0;
    framesLost_ = 0;
    topLevelMs_ = 0.0;
    probeTotals_.clear();
    probeFrames_ = 0;
    overFrames_ = 0;
    firstToCount_ = framesIssued_ + (frameOpen_ ? 1 : 0);
}

} // namespace qv
