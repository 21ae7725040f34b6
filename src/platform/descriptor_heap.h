#pragma once
// A shader-visible descriptor heap as the renderer's device layer sees it: where its
// descriptors start for the CPU and the GPU, and how far apart they lie. The Direct3D 12
// stand-in implements it.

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

} // namespace qv::plat
