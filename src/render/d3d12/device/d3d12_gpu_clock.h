#pragma once
// The Direct3D 12 backend's GPU clock: eight frame slots of 308 timestamps in one
// timestamp query heap, each finished slot's stamped points resolved into a readback buffer
// of its own and read once the GPU has passed the submission that resolved them. A buffer the slots shared
// would be held by the frame still drawing: reading a finished frame's times, or resolving
// the next into it, would wait for that frame.

#include "render/d3d12/device/d3d12_gpu.h"
#include "render/present/gpu_clock.h"

#include <array>
#include <cstdint>

namespace qv {

class D3D12GpuClock : public GpuClock {
public:
    // Makes the query heap and the readback buffers and reads the queue's frequency; a
    // failure leaves the clock not working, to be tried again at a later frame's end.
    void makeReady(D3D12Gpu& gpu);

    bool working() const override { return working_; }
    void beginFrame(uint32_t slot) override;
    void endFrame(uint32_t slot) override;
    void stamp(uint32_t slot, uint32_t point) override;
    [[nodiscard]] bool readTimes(uint32_t slot, bool wait, bool& valid, double* ms, uint32_t count) override;

    // The buffer a slot resolves into, 2464 bytes (for reports).
    ID3D12Resource* readback(uint32_t slot) const { return slot < kSlots ? readbacks_[slot].resource.Get() : nullptr; }

private:
    struct Slot {
        std::array<uint8_t, kPoints> written{};
        uint64_t fence = 0; // 0 while nothing is resolved
    };

    std::array<Slot, kSlots> slots_;
    D3D12Gpu* gpu_ = nullptr;
    D3D12Held<ID3D12QueryHeap> heap_;
    std::array<D3D12HostBuffer, kSlots> readbacks_;
    uint64_t frequency_ = 0;
    bool working_ = false;
};

} // namespace qv
