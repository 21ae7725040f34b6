#pragma once
// A descriptor heap for tests that is only its numbers.

#include "platform/descriptor_heap.h"

namespace qv::plat {

// Handles are plain offsets from made-up starts.
class FakeDescriptorHeap : public DescriptorHeap {
public:
    FakeDescriptorHeap(uint32_t size, uint64_t cpuStart, uint64_t gpuStart, uint32_t increment)
        : size_(size), cpuStart_(cpuStart), gpuStart_(gpuStart), increment_(increment)
    {}
    uint64_t cpuStart() const override { return cpuStart_; }
    uint64_t gpuStart() const override { return gpuStart_; }
    uint32_t increment() const override { return increment_; }
    uint32_t size() const override { return size_; }

private:
    uint32_t size_;
    uint64_t cpuStart_;
    uint64_t gpuStart_;
    uint32_t increment_;
};

} // namespace qv::plat
