#pragma once
// Direct3D 12 command queues, fences and allocators. A queue performs the lists it is
// given at once, on the calling thread, so their work is done when ExecuteCommandLists
// returns, but for what they handed the device's executor; a fence's value then moves when
// the CPU signals it, or, signalled by the queue, once the executor's work handed over
// before is done, and the events waiting for it are set from whichever thread moved it. An event is a
// qv::plat::Event passed as the HANDLE. A test can hold a queue's signals back, so the
// work it submitted looks unfinished to the CPU until the test lets the signals go.

#include "platform/gfx/d3d12_com.h"

#include <wsl/wrladapter.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace qv::plat {
class Event;
}

namespace qv::plat::gfx {

class D3d12Device;

// The HANDLE that stands for an event in SetEventOnCompletion.
inline HANDLE eventHandle(Event& event)
{
    return &event;
}

class D3d12Fence : public D3d12Child<FenceStubs, D3d12Device> {
public:
    D3d12Fence(D3d12Device& device, uint64_t initial);
    // UINT64_MAX once the device is removed.
    UINT64 STDMETHODCALLTYPE GetCompletedValue() override;
    // A null event blocks until the value is reached.
    HRESULT STDMETHODCALLTYPE SetEventOnCompletion(UINT64 value, HANDLE event) override;
    HRESULT STDMETHODCALLTYPE Signal(UINT64 value) override;
    // The test's side: events still waiting for a value, so a test can see a wait begin.
    size_t waitingEvents();

private:
    std::mutex lock_;
    std::condition_variable reached_;
    uint64_t value_;
    std::vector<std::pair<uint64_t, Event*>> waiting_;
};

class D3d12CommandQueue : public D3d12Child<CommandQueueStubs, D3d12Device> {
public:
    D3d12CommandQueue(D3d12Device& device, const D3D12_COMMAND_QUEUE_DESC& desc);
    void STDMETHODCALLTYPE ExecuteCommandLists(UINT count, ID3D12CommandList* const* lists) override;
    HRESULT STDMETHODCALLTYPE Signal(ID3D12Fence* fence, UINT64 value) override;
    // The queue has done everything before a wait already: nothing is left to hold.
    HRESULT STDMETHODCALLTYPE Wait(ID3D12Fence* fence, UINT64 value) override;
    HRESULT STDMETHODCALLTYPE GetTimestampFrequency(UINT64* frequency) override;
    HRESULT STDMETHODCALLTYPE GetClockCalibration(UINT64* gpu, UINT64* cpu) override;
    D3D12_COMMAND_QUEUE_DESC STDMETHODCALLTYPE GetDesc() override { return desc_; }

    // The test's side: while held, the queue's signals wait in order, as if the GPU had
    // not reached them; finishHeld lets the oldest `count` of them go (and ends the hold
    // when none is left to hold); the count still held is answered.
    void holdSignals();
    size_t finishHeld(size_t count = SIZE_MAX);

private:
    // The fence reaches the value once the work handed over before is done.
    void reach(ID3D12Fence* fence, uint64_t value);

    D3D12_COMMAND_QUEUE_DESC desc_;
    std::mutex executing_;
    bool holding_ = false; // under executing_
    std::vector<std::pair<Microsoft::WRL::ComPtr<ID3D12Fence>, uint64_t>> held_;
};

class D3d12CommandAllocator : public D3d12Child<CommandAllocatorStubs, D3d12Device> {
public:
    D3d12CommandAllocator(D3d12Device& device, D3D12_COMMAND_LIST_TYPE type);
    HRESULT STDMETHODCALLTYPE Reset() override { return S_OK; }
    D3D12_COMMAND_LIST_TYPE type() const { return type_; }

private:
    D3D12_COMMAND_LIST_TYPE type_;
};

} // namespace qv::plat::gfx
