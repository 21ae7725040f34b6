#pragma once
// A working GPU clock for the model passes' scope tests: it stamps every point, remembering
// which, and reads nothing back.
#include "render/present/gpu_clock.h"

#include <cstdint>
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

} // namespace qv::test
