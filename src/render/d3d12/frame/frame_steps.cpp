#include "render/d3d12/frame/frame_steps.h"

#include "platform/clock.h"
#include "platform/thread_cycles.h"

#include <algorithm>

namespace qv {

StepClocks systemStepClocks()
{
    return {&plat::monotonicNs, &plat::threadCycles};
}

double measureCyclesPerMs(const StepClocks& clocks)
{
    constexpr int64_t kSpinNs = 400'000;
    double best = 0.0;
    for (int spin = 0; spin < 3; ++spin) {
        const int64_t wall0 = clocks.wallNs();
        const uint64_t cycles0 = clocks.threadCycles();
        int64_t wall = wall0;
        while (wall - wall0 < kSpinNs)
            wall = clocks.wallNs();
        const uint64_t cycles = clocks.threadCycles();
        if (wall > wall0 && cycles > cycles0)
            best = std::max(best, double(cycles - cycles0) / (double(wall - wall0) / 1e6));
    }
    return best > 0.0 ? best : 1.0;
}

double threadCyclesPerMs()
{
    static const double rate = measureCyclesPerMs(systemStepClocks());
    return rate;
}

FrameSteps::FrameSteps(StepClocks clocks, double cyclesPerMs) : clocks_(clocks), cyclesPerMs_(cyclesPerMs) {}

void FrameSteps::begin()
{
    count_ = 0;
    steps_ = {};
    if (!on_)
        return;
    lastWall_ = clocks_.wallNs();
    lastCycles_ = clocks_.threadCycles();
}

FrameSteps::Step& FrameSteps::slotFor(const char* name)
{
    for (size_t i = 0; i < count_; ++i)
        if (steps_[i].name == name)
            return steps_[i];
    for (size_t i = 0; i < count_; ++i)
        if (steps_[i].text == name)
            return steps_[i];
    if (count_ == kSteps)
        return steps_[kSteps - 1];
    Step& step = steps_[count_++];
    step.name = name;
    step.text = name;
    return step;
}

void FrameSteps::mark(const char* name)
{
    if (!on_ || !name)
        return;
    if (cyclesPerMs_ <= 0.0)
        cyclesPerMs_ = threadCyclesPerMs();
    const int64_t wall = clocks_.wallNs();
    const uint64_t cycles = clocks_.threadCycles();
    Step& step = slotFor(name);
    step.wallMs += double(wall - lastWall_) / 1e6;
    step.threadMs += double(cycles - lastCycles_) / cyclesPerMs_;
    lastWall_ = wall;
    lastCycles_ = cycles;
}

} // namespace qv
