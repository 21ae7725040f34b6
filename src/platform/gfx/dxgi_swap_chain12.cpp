#include "platform/gfx/dxgi_swap_chain12.h"

#include "platform/gfx/d3d12_buffer_desc.h"
#include "platform/gfx/d3d12_device.h"
#include "platform/gfx/d3d12_executor.h"
#include "platform/gfx/dxgi_adapter.h"
#include "platform/log.h"

#include <algorithm>
#include <cstring>

namespace qv::plat::gfx {

Result DxgiSwapChain12::make(Ref<DxgiFactory> factory, D3d12CommandQueue& queue, const DxgiSwapChainDesc& asked,
                             Window& window, Ref<DxgiSwapChain12>& out, std::string& reason)
{
    out.reset();
    DxgiSwapChainDesc desc = asked;
    if (queue.device().removed()) {
        reason = "the device was removed";
        return Result::DeviceRemoved;
    }
    if (queue.GetDesc().Type != D3D12_COMMAND_LIST_TYPE_DIRECT)
        reason = "a swap chain presents from a direct queue";
    else
        reason = chainDescProblem(desc, factory->supportsTearing());
    if (!reason.empty())
        return Result::InvalidCall;
    fillWindowSize(window, desc.width, desc.height);
    auto chain = Ref<DxgiSwapChain12>::adopt(new DxgiSwapChain12(std::move(factory), queue, desc, window));
    const Result made = chain->makeBuffers(reason);
    if (failed(made))
        return made;
    out = chain;
    return Result::Ok;
}

DxgiSwapChain12::DxgiSwapChain12(Ref<DxgiFactory> factory, D3d12CommandQueue& queue, const DxgiSwapChainDesc& desc,
                                 Window& window)
    : RefCounted(factory->tally()), factory_(std::move(factory)), queue_(Ref<D3d12CommandQueue>::share(&queue)),
      desc_(desc), window_(window)
{
    if (desc_.flags & kSwapChainFrameLatencyWaitable)
        waitable_ = std::make_shared<FrameLatencyWaitable>(latency_);
}

DxgiSwapChain12::~DxgiSwapChain12() = default;

Result DxgiSwapChain12::makeBuffers(std::string& reason)
{
    buffers_.clear();
    pictures_ = std::vector<ShownPicture>(desc_.bufferCount);
    current_ = 0;
    D3D12_RESOURCE_DESC1 texture{};
    texture.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE2D;
    texture.Width = desc_.width;
    texture.Height = desc_.height;
    texture.DepthOrArraySize = 1;
    texture.MipLevels = 1;
    texture.Format = desc_.format;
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
    for (uint32_t i = 0; i < desc_.bufferCount; ++i) {
        auto buffer = Ref<D3d12Resource>::adopt(new D3d12Resource(queue_->device(), texture, shape, heap, nullptr));
        buffer->initialiseStates(D3D12_RESOURCE_STATE_PRESENT, D3D12_BARRIER_LAYOUT_PRESENT);
        buffers_.push_back(std::move(buffer));
    }
    return Result::Ok;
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

Result DxgiSwapChain12::present(uint32_t syncInterval, uint32_t flags)
{
    if (!PresentLog::allowed(syncInterval, flags, desc_.flags))
        return Result::InvalidCall;
    if (queue_->device().removed())
        return Result::DeviceRemoved;
    const Result code = PresentLog::nextCode(presentCodes);
    if (failed(code))
        return code;
    D3d12Executor* executor = queue_->device().executor();
    if (!executor || !presentLate(*executor)) {
        if (executor)
            executor->hostReads(*buffers_[current_]);
        showInWindow(buffers_[current_]->memory(), desc_.format, pictures_[current_], window_);
    }
    current_ = (current_ + 1) % uint32_t(buffers_.size());
    log_.count(syncInterval, flags);
    giveRoomWhenDone(waitable_, executor);
    return code;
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
    copy.toFootprint = Footprint{0, desc_.format, desc_.width, desc_.height, 1, rows.rowBytes};
    if (!executor.copy(copy)) {
        late_->clear();
        return false;
    }
    executor.whenDone([late = late_, ticket] { late->done(ticket); });
    const int shown = late_->give(earlier, std::max<uint32_t>(latency_, 1));
    if (shown < 0)
        return true;
    D3d12Resource& picture = *lateCopies_[size_t(shown)];
    executor.hostReads(picture);
    if (!lateShown_ || lateShown_->byteSize() != bytes)
        lateShown_ = std::make_unique<Resource>(back.memory().shape());
    const uint8_t* from = picture.memory().readable();
    if (uint8_t* into = lateShown_->writable())
        from ? std::memcpy(into, from, bytes) : std::memset(into, 0, bytes);
    showInWindow(*lateShown_, desc_.format, latePicture_, window_);
    return true;
}

Result DxgiSwapChain12::resizeBuffers(uint32_t count, uint32_t width, uint32_t height, Format format, uint32_t flags)
{
    std::string reason;
    for (size_t i = 0; i < buffers_.size() && reason.empty(); ++i)
        if (buffers_[i]->refCount() > 1)
            reason = "buffer " + std::to_string(i) + " is still held by " +
                     std::to_string(buffers_[i]->refCount() - 1) + " references outside the chain";
    if (reason.empty())
        reason = resizeProblem(count, format, flags, desc_.flags);
    Result code = reason.empty() ? Result::Ok : Result::InvalidCall;
    if (reason.empty())
        code = factory_->script().check({"resizeBuffers", format, 0, 0}, reason);
    if (failed(code)) {
        logLine("dxgi", "resizeBuffers: %s", reason.c_str());
        return code;
    }
    late_->clear();
    const DxgiSwapChainDesc next = resizedDesc(desc_, window_, count, width, height, format, flags);
    const DxgiSwapChainDesc old = desc_;
    desc_ = next;
    code = makeBuffers(reason);
    if (failed(code)) {
        logLine("dxgi", "resizeBuffers: %s", reason.c_str());
        desc_ = old;
        std::string ignored;
        static_cast<void>(makeBuffers(ignored));
    }
    return code;
}

Result DxgiSwapChain12::queryFrameLatency(DxgiFrameLatency*& out)
{
    out = factory_->setup().frameLatency ? this : nullptr;
    return out ? Result::Ok : Result::NoInterface;
}

Result DxgiSwapChain12::setMaximumFrameLatency(uint32_t frames)
{
    return setFrameLatency(waitable_.get(), latency_, frames);
}

Result DxgiSwapChain12::lastPresentCount(uint32_t& count) const
{
    count = uint32_t(log_.presents);
    return Result::Ok;
}

} // namespace qv::plat::gfx
