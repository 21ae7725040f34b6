#pragma once
// The frame's CPU step timer: each mark closes the time since the mark before under a name,
// on the wall clock and on the thread's own running time, for up to 16 named steps a frame
// (a name past the 16th adds its time to the 16th). The clocks are read only while it is on.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace qv {

// The clocks the timer reads: monotonic nanoseconds and the thread's cycles.
struct StepClocks {
    int64_t (*wallNs)() = nullptr;
    uint64_t (*threadCycles)() = nullptr;
};
StepClocks systemStepClocks();

// The thread's cycles a millisecond, measured once a process: the largest of three spins of
// 0.4 ms; 1 when none could be measured.
double threadCyclesPerMs();
// The same measure over given clocks.
double measureCyclesPerMs(const StepClocks& clocks);

class FrameSteps {
public:
    static constexpr size_t kSteps = 16;
    struct Step {
        const char* name = nullptr; // the mark's own text, matched first by address
        std::string text;
        double wallMs = 0.0;
        double threadMs = 0.0;
    };

    explicit FrameSteps(StepClocks clocks = systemStepClocks(), double cyclesPerMs = 0.0);

    void setOn(bool on) { on_ = on; }
    bool on() const { return on_; }
    // The frame's start: the steps emptied and the clocks read.
    void begin();
    void mark(const char* name);

    size_t count() const { return count_; }
    const Step& step(size_t index) const { return steps_[index]; }

private:
    Step& slotFor(const char* name);

    StepClocks clocks_;
    double cyclesPerMs_ = 0.0; // measured on first need when 0
    bool on_ = false;
    int64_t lastWall_ = 0;
    uint64_t lastCycles_ = 0;
    size_t count_ = 0;
    std::array<Step, kSteps> steps_;
};

} // namespace qv
