#include "render/d3d12/device/d3d12_gpu_clock.h"

#include <cstring>

namespace qv {

void D3D12GpuClock::makeReady(D3D12Gpu& gpu)
{
    gpu_ = &gpu;
    heap_.Reset();
    const D3D12_QUERY_HEAP_DESC desc{D3D12_QUERY_HEAP_TYPE_TIMESTAMP, kSlots * kPoints, 0};
    if (FAILED(gpu.device()->CreateQueryHeap(&desc, IID_PPV_ARGS(&heap_))))
        return;
    for (D3D12HostBuffer& readback : readbacks_) {
        readback = gpu.createReadbackBuffer(uint64_t(kPoints) * 8, nullptr);
        if (!readback.resource)
            return;
    }
    // A queue that tells no frequency still takes the stamps, so every frame read back is
    // counted as one whose times nothing vouches for, and the report says the spans were not
    // measured rather than saying nothing.
    UINT64 frequency = 0;
    frequency_ = SUCCEEDED(gpu.queue()->GetTimestampFrequency(&frequency)) ? frequency : 0;
    working_ = true;
}

void D3D12GpuClock::beginFrame(uint32_t slot)
{
    if (slot >= kSlots)
        return;
    slots_[slot] = Slot{};
}

void D3D12GpuClock::stamp(uint32_t slot, uint32_t point)
{
    if (!working_ || slot >= kSlots || point >= kPoints)
        return;
    gpu_->openCommandList();
    gpu_->list()->EndQuery(heap_.Get(), D3D12_QUERY_TYPE_TIMESTAMP, slot * kPoints + point);
    slots_[slot].written[point] = 1;
}

void D3D12GpuClock::endFrame(uint32_t slot)
{
    if (!working_ || slot >= kSlots)
        return;
    gpu_->openCommandList();
    Slot& s = slots_[slot];
    // Only the points stamped are resolved, a run of them at a time: a point no pass stamped
    // reads 0 whatever its buffer holds, and a stamp written only to fill it would cost the
    // device a wait for its work like any other.
    for (uint32_t point = 0; point < kPoints;) {
        if (!s.written[point]) {
            ++point;
            continue;
        }
        uint32_t end = point + 1;
        while (end < kPoints && s.written[end])
            ++end;
        gpu_->list()->ResolveQueryData(heap_.Get(), D3D12_QUERY_TYPE_TIMESTAMP, slot * kPoints + point, end - point,
                                       readbacks_[slot].resource.Get(), uint64_t(point) * 8);
        point = end;
    }
    s.fence = gpu_->lastSignaled() + 1;
}

bool D3D12GpuClock::readTimes(uint32_t slot, bool wait, bool& valid, double* ms, uint32_t count)
{
    if (!working_ || slot >= kSlots || slots_[slot].fence == 0)
        return false;
    const Slot& s = slots_[slot];
    if (gpu_->listOpen() && gpu_->lastSignaled() < s.fence) {
        if (!wait)
            return false;
        gpu_->finish();
    } else if (!wait && gpu_->fence()->GetCompletedValue() < s.fence) {
        return false;
    }
    gpu_->waitForFence(s.fence);
    ID3D12Resource* readback = readbacks_[slot].resource.Get();
    const D3D12_RANGE range{0, SIZE_T(kPoints * 8)};
    void* mapped = nullptr;
    if (FAILED(readback->Map(0, &range, &mapped)) || !mapped)
        return false;
    const auto* ticks = static_cast<const uint8_t*>(mapped);
    for (uint32_t i = 0; i < count && i < kPoints; ++i) {
        uint64_t tick = 0;
        std::memcpy(&tick, ticks + i * 8, 8);
        ms[i] = s.written[i] && frequency_ != 0 ? double(tick) * 1000.0 / double(frequency_) : 0.0;
    }
    const D3D12_RANGE nothingWritten{0, 0};
    readback->Unmap(0, &nothingWritten);
    valid = frequency_ != 0;
    return true;
}

} // namespace qv
