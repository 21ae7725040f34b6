// The GPU timing ledger under whatever the device's timestamps say: slots ready or not,
// reads that fail, frames not valid, times anywhere (some not numbers), and the backend's
// calls in any order.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "render/present/gpu_timing.h"

namespace {

class ByteClock : public qv::GpuClock {
public:
    ByteClock(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }
    bool more() const { return at_ < size_; }

    bool working() const override { return true; }
    void beginFrame(uint32_t) override {}
    void endFrame(uint32_t) override {}
    void stamp(uint32_t, uint32_t) override {}
    bool readTimes(uint32_t, bool wait, bool& valid, double* ms, uint32_t count) override
    {
        const uint8_t answer = next();
        if ((answer & 3) == 0 || (!wait && (answer & 3) == 1))
            return false;
        valid = (answer & 4) != 0;
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t raw = next();
            ms[i] = raw == 0xFF   ? std::numeric_limits<double>::quiet_NaN()
                    : raw == 0xFE ? std::numeric_limits<double>::infinity()
                                  : double(raw) * 0.25 - 8.0;
        }
        return true;
    }

private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    ByteClock clock(data, size);
    qv::GpuTiming timing;
    timing.setClock(&clock);
    const std::string labels[] = {"a", "b", "", "models"};
    for (int steps = 0; clock.more() && steps < 4096; ++steps) {
        const uint8_t op = clock.next();
        const auto span = qv::GpuTiming::Span(clock.next() % qv::GpuTiming::kSpans);
        switch (op % 9) {
        case 0: timing.beginFrame(); break;
        case 1: timing.endFrame(); break;
        case 2: timing.beginSpan(span); break;
        case 3: timing.endSpan(span); break;
        case 4: timing.probe(labels[uint32_t(span) % 4]); break;
        case 5: timing.readBack(op & 0x10); break;
        case 6: timing.reset(); break;
        case 7: timing.setProbes(op & 0x10); break;
        default:
            for (int i = 0; i < 130; ++i)
                timing.probe(labels[i % 4]);
            break;
        }
    }
    timing.readBack(true);
    return 0;
}
