#pragma once
// A shader-visible descriptor heap as the renderer's device layer sees it: where its
// descriptors start for the CPU and the GPU, and how far apart they lie. The Direct3D 12
// stand-in implements it; tests use the fake below.

#include <cstdint>

namespace qv::plat {

class DescriptorHeap {
public:
    virtual ~DescriptorHeap() = default;
    virtual uint64_t cpuStart() const = 0;
    virtual uint64_t gpuStart() const = 0;
    // The distance in bytes from one descriptor's handle to the next.
    virtual uint32_t increment() const = 0;
    virtual uint32_t size() const = 0;
};

// A heap that is only its numbers: handles are plain offsets from made-up starts.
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
