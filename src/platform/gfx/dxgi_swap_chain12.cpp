#include "platform/gfx/dxgi_swap_chain12.h"

#include "platform/gfx/d3d12_buffer_desc.h"
#include "platform/gfx/d3d12_device.h"
#include "platform/gfx/d3d12_executor.h"
#include "platform/gfx/dxgi_adapter.h"

#include <algorithm>
#include <cstring>

namespace qv::plat::gfx {

Result DxgiSwapChain12::make(Ref<DxgiFactory> factory, D3d12CommandQueue& queue, const DxgiSwapChainDesc& asked,
                             Window& window, Ref<DxgiSwapChain12>& out, std::string& reason)
{
    out.reset();
    DxgiSwapChainDesc desc = asked;
    const std::string queueProblem = queue.GetDesc().Type != D3D12_COMMAND_LIST_TYPE_DIRECT
                                         ? "a swap chain presents from a direct queue"
                                         : "";
    const Result checked = checkNew(queue.device().removed(), queueProblem, *factory, desc, window, reason);
    if (failed(checked))
        return checked;
    return adoptMade(new DxgiSwapChain12(std::move(factory), queue, desc, window), out, reason);
}

DxgiSwapChain12::DxgiSwapChain12(Ref<DxgiFactory> factory, D3d12CommandQueue& queue, const DxgiSwapChainDesc& desc,
                                 Window& window)
    : DxgiSwapChainBase(std::move(factory), desc, window), queue_(Ref<D3d12CommandQueue>::share(&queue))
{}

DxgiSwapChain12::~DxgiSwapChain12() = default;

bool DxgiSwapChain12::deviceRemoved() const
{
    return queue_->device().removed();
}

Result DxgiSwapChain12::makeBuffers(std::string& reason)
{
    late_->clear();
    buffers_.clear();
    pictures_ = std::vector<ShownPicture>(desc().bufferCount);
    current_ = 0;
    D3D12_RESOURCE_DESC1 texture{};
    texture.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE2D;
    texture.Width = desc().width;
    texture.Height = desc().height;
    texture.DepthOrArraySize = 1;
    texture.MipLevels = 1;
    texture.Format = desc().format;
    texture.SampleDesc.Count = 1;
    texture.Flags = D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET;
    ResourceShape shape;
    std::string why;
    if (!shapeOf(texture, shape, why)) {
        reason = "the chain's buffers: " + why;
        return Result::InvalidCall;
    }
    const D3D12_HEAP_PROPERTIES heap{D3D12_HEAP_TYPE_DEFAULT, D3D12_CPU_PAGE_PROPERTY_UNKNOWN,
                                     D3D12_MEMORY_POOL_UNKNOWN, 0, 0};
    for (uint32_t i = 0; i < desc().bufferCount; ++i) {
        auto buffer = Ref<D3d12Resource>::adopt(new D3d12Resource(queue_->device(), texture, shape, heap, nullptr));
        buffer->initialiseStates(D3D12_RESOURCE_STATE_PRESENT, D3D12_BARRIER_LAYOUT_PRESENT);
        buffers_.push_back(std::move(buffer));
    }
    return Result::Ok;
}

std::vector<uint32_t> DxgiSwapChain12::bufferReferences() const
{
    return referencesOf(buffers_);
}

Result DxgiSwapChain12::getBuffer(uint32_t index, REFIID iid, void** out)
{
    if (!out)
        return Result::InvalidArg;
    *out = nullptr;
    if (index >= buffers_.size())
        return Result::InvalidCall;
    return buffers_[index]->QueryInterface(iid, out) == S_OK ? Result::Ok : Result::NotFound;
}

void DxgiSwapChain12::showBackBuffer()
{
    D3d12Executor* executor = queue_->device().executor();
    if (!executor || !presentLate(*executor)) {
        if (executor)
            executor->hostReads(*buffers_[current_]);
        showInWindow(buffers_[current_]->memory(), desc().format, pictures_[current_], window());
    }
    current_ = (current_ + 1) % uint32_t(buffers_.size());
}

void DxgiSwapChain12::giveRoomBack()
{
    giveRoomWhenDone(waitable(), queue_->device().executor());
}

bool DxgiSwapChain12::presentLate(D3d12Executor& executor)
{
    D3d12Resource& back = *buffers_[current_];
    const SubresourceLayout rows = back.memory().layout(0);
    // The copy lands as the buffer's memory lays its rows out, so it is shown as it lies.
    if (rows.rowBytes % D3D12_TEXTURE_DATA_PITCH_ALIGNMENT != 0)
        return false;
    const uint64_t bytes = back.memory().byteSize();
    const size_t earlier = late_->pending();
    uint64_t ticket = 0;
    const size_t slot = late_->take(ticket);
    if (slot >= lateCopies_.size())
        lateCopies_.resize(slot + 1);
    if (!lateCopies_[slot] || lateCopies_[slot]->memory().byteSize() != bytes) {
        const D3D12_RESOURCE_DESC1 desc = bufferDesc(bytes);
        ResourceShape shape;
        std::string why;
        const D3D12_HEAP_PROPERTIES heap{D3D12_HEAP_TYPE_READBACK, D3D12_CPU_PAGE_PROPERTY_UNKNOWN,
                                         D3D12_MEMORY_POOL_UNKNOWN, 0, 0};
        if (!shapeOf(desc, shape, why)) {
            late_->clear();
            return false;
        }
        lateCopies_[slot] = Ref<D3d12Resource>::adopt(new D3d12Resource(queue_->device(), desc, shape, heap, nullptr));
    }
    D3d12Copy copy;
    copy.kind = D3d12Copy::Kind::Region;
    copy.to = lateCopies_[slot].get();
    copy.from = &back;
    copy.toFootprint = Footprint{0, desc().format, desc().width, desc().height, 1, rows.rowBytes};
    if (!executor.copy(copy)) {
        late_->clear();
        return false;
    }
    executor.whenDone([late = late_, ticket] { late->done(ticket); });
    const int shown = late_->give(earlier, std::max<uint32_t>(latency(), 1));
    if (shown < 0)
        return true;
    D3d12Resource& picture = *lateCopies_[size_t(shown)];
    executor.hostReads(picture);
    if (!lateShown_ || lateShown_->byteSize() != bytes)
        lateShown_ = std::make_unique<Resource>(back.memory().shape());
    const uint8_t* from = picture.memory().readable();
    if (uint8_t* into = lateShown_->writable())
        from ? std::memcpy(into, from, bytes) : std::memset(into, 0, bytes);
    showInWindow(*lateShown_, desc().format, latePicture_, window());
    return true;
}

} // namespace qv::plat::gfx
