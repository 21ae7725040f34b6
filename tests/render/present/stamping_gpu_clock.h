#pragma once
// A working GPU clock for the model passes' scope tests: it stamps every point, remembering
// which, and reads nothing back; and a timing ledger on it with its probes on, for the tests
// that read the probes a frame took.
#include "render/present/gpu_clock.h"
#include "render/present/gpu_timing.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qv::test {

class StampingClock : public GpuClock {
public:
    bool working() const override { return true; }
    void beginFrame(uint32_t) override {}
    void endFrame(uint32_t) override {}
    void stamp(uint32_t, uint32_t point) override { points.push_back(point); }
    bool readTimes(uint32_t, bool, bool&, double*, uint32_t) override { return false; }
    std::vector<uint32_t> points;
};

struct ProbedTiming {
    ProbedTiming()
    {
        timing.setClock(&clock);
        timing.setProbes(true);
        timing.beginFrame();
    }
    // The probes the current frame took, in their order.
    std::vector<std::string> labels() const
    {
        const GpuTiming::Slot& slot = timing.slot(timing.currentSlot());
        return {slot.probeLabels.begin(), slot.probeLabels.begin() + slot.probeCount};
    }
    StampingClock clock;
    GpuTiming timing;
};

} // namespace qv::test
