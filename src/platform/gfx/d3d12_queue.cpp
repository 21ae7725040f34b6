#include "platform/gfx/d3d12_queue.h"

#include "platform/events.h"
#include "platform/gfx/d3d12_command_list.h"
#include "platform/gfx/d3d12_device.h"
#include "platform/gfx/d3d12_executor.h"

#include <algorithm>
#include <chrono>
#include <iterator>

namespace qv::plat::gfx {

D3d12Fence::D3d12Fence(D3d12Device& device, uint64_t initial) : D3d12Child(device), value_(initial) {}

UINT64 D3d12Fence::GetCompletedValue()
{
    if (device().removed())
        return UINT64_MAX;
    std::lock_guard hold(lock_);
    return value_;
}

HRESULT D3d12Fence::SetEventOnCompletion(UINT64 value, HANDLE event)
{
    std::unique_lock hold(lock_);
    if (!event) {
        reached_.wait(hold, [&] { return value_ >= value || device().removed(); });
        return S_OK;
    }
    auto* waiter = static_cast<Event*>(event);
    if (value_ >= value || device().removed()) {
        hold.unlock();
        waiter->set();
        return S_OK;
    }
    waiting_.emplace_back(value, waiter);
    return S_OK;
}

HRESULT D3d12Fence::Signal(UINT64 value)
{
    std::vector<Event*> due;
    {
        std::lock_guard hold(lock_);
        value_ = value;
        std::erase_if(waiting_, [&](const std::pair<uint64_t, Event*>& w) {
            if (w.first > value)
                return false;
            due.push_back(w.second);
            return true;
        });
    }
    reached_.notify_all();
    for (Event* event : due)
        event->set();
    return S_OK;
}

size_t D3d12Fence::waitingEvents()
{
    std::lock_guard hold(lock_);
    return waiting_.size();
}

D3d12CommandQueue::D3d12CommandQueue(D3d12Device& device, const D3D12_COMMAND_QUEUE_DESC& desc)
    : D3d12Child(device), desc_(desc)
{}

void D3d12CommandQueue::ExecuteCommandLists(UINT count, ID3D12CommandList* const* lists)
{
    std::lock_guard hold(executing_);
    for (UINT i = 0; i < count; ++i) {
        auto* list = static_cast<D3d12CommandList*>(static_cast<ID3D12GraphicsCommandList7*>(lists[i]));
        if (list)
            list->execute(name());
    }
}

HRESULT D3d12CommandQueue::Signal(ID3D12Fence* fence, UINT64 value)
{
    if (!fence)
        return E_INVALIDARG;
    if (device().removed())
        return device().GetDeviceRemovedReason();
    std::lock_guard hold(executing_);
    // The host may read what the lists before wrote once it sees the fence reached.
    if (D3d12Executor* executor = device().executor())
        executor->hostWaits();
    if (holding_) {
        held_.emplace_back(fence, value);
        return S_OK;
    }
    reach(fence, value);
    return S_OK;
}

void D3d12CommandQueue::reach(ID3D12Fence* fence, uint64_t value)
{
    // The fence passes the value once the work before it is done, as a device's does, so the
    // host rewrites memory the work reads only after that work.
    D3d12Executor* executor = device().executor();
    if (!executor) {
        fence->Signal(value);
        return;
    }
    executor->whenDone([held = Microsoft::WRL::ComPtr<ID3D12Fence>(fence), value] { held->Signal(value); });
}

void D3d12CommandQueue::holdSignals()
{
    std::lock_guard hold(executing_);
    holding_ = true;
}

size_t D3d12CommandQueue::finishHeld(size_t count)
{
    std::vector<std::pair<Microsoft::WRL::ComPtr<ID3D12Fence>, uint64_t>> due;
    size_t left = 0;
    {
        std::lock_guard hold(executing_);
        const size_t n = std::min(count, held_.size());
        due.assign(std::make_move_iterator(held_.begin()), std::make_move_iterator(held_.begin() + ptrdiff_t(n)));
        held_.erase(held_.begin(), held_.begin() + ptrdiff_t(n));
        left = held_.size();
        if (count == SIZE_MAX)
            holding_ = false;
    }
    for (auto& [fence, value] : due)
        reach(fence.Get(), value);
    return left;
}

HRESULT D3d12CommandQueue::Wait(ID3D12Fence* fence, UINT64)
{
    return fence ? S_OK : E_INVALIDARG;
}

HRESULT D3d12CommandQueue::GetTimestampFrequency(UINT64* frequency)
{
    if (!frequency)
        return E_INVALIDARG;
    // The executor's clock where it keeps one; else the device's count, which a test may script.
    const D3d12Executor* executor = device().executor();
    *frequency = executor && executor->timestampFrequency() != 0 ? executor->timestampFrequency()
                                                                 : device().config().timestampFrequency;
    return *frequency != 0 ? S_OK : E_FAIL;
}

HRESULT D3d12CommandQueue::GetClockCalibration(UINT64* gpu, UINT64* cpu)
{
    if (!gpu || !cpu)
        return E_INVALIDARG;
    *gpu = device().nextStamp();
    *cpu = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    return S_OK;
}

D3d12CommandAllocator::D3d12CommandAllocator(D3d12Device& device, D3D12_COMMAND_LIST_TYPE type)
    : D3d12Child(device), type_(type)
{}

} // namespace qv::plat::gfx
