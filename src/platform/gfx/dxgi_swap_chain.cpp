#include "platform/gfx/dxgi_swap_chain.h"

#include "platform/gfx/d3d11_context.h"
#include "platform/gfx/d3d11_device.h"
#include "platform/gfx/d3d11_executor.h"
#include "platform/gfx/dxgi_adapter.h"
#include "platform/log.h"

#include <algorithm>

namespace qv::plat::gfx {

Result DxgiSwapChain::make(Ref<DxgiFactory> factory, D3d11Device& device, const DxgiSwapChainDesc& asked,
                           Window& window, Ref<DxgiSwapChain>& out, std::string& reason)
{
    out.reset();
    DxgiSwapChainDesc desc = asked;
    if (failed(device.deviceRemovedReason())) {
        reason = "the device was removed";
        return Result::DeviceRemoved;
    }
    reason = chainDescProblem(desc, factory->supportsTearing());
    if (!reason.empty())
        return Result::InvalidCall;
    fillWindowSize(window, desc.width, desc.height);
    auto chain = Ref<DxgiSwapChain>::adopt(new DxgiSwapChain(std::move(factory), device, desc, window));
    const Result made = chain->makeBuffers(reason);
    if (failed(made))
        return made;
    out = chain;
    return Result::Ok;
}

DxgiSwapChain::DxgiSwapChain(Ref<DxgiFactory> factory, D3d11Device& device, const DxgiSwapChainDesc& desc,
                             Window& window)
    : RefCounted(factory->tally()), factory_(std::move(factory)), device_(Ref<D3d11Device>::share(&device)),
      desc_(desc), window_(window)
{
    if (desc_.flags & kSwapChainFrameLatencyWaitable)
        waitable_ = std::make_shared<FrameLatencyWaitable>(latency_);
}

DxgiSwapChain::~DxgiSwapChain() = default;

Result DxgiSwapChain::makeBuffers(std::string& reason)
{
    buffers_.clear();
    picture_ = ShownPicture{};
    D3d11Texture2DDesc texture;
    texture.width = desc_.width;
    texture.height = desc_.height;
    texture.format = desc_.format;
    texture.bindFlags = kBindRenderTarget | kBindShaderResource;
    std::string why;
    if (!Resource::checkShape({Dimension::Texture2D, desc_.format, desc_.width, desc_.height, 1, 1, 1, 1}, why)) {
        reason = "the chain's buffers: " + why;
        return Result::InvalidCall;
    }
    for (uint32_t i = 0; i < desc_.bufferCount; ++i)
        buffers_.push_back(Ref<D3d11Texture2D>::adopt(new D3d11Texture2D(device_->shared(), texture)));
    return Result::Ok;
}

Result DxgiSwapChain::getBuffer(uint32_t index, Ref<D3d11Texture2D>& out)
{
    out.reset();
    if (index >= buffers_.size())
        return Result::InvalidCall;
    out = buffers_[index];
    return Result::Ok;
}

Result DxgiSwapChain::present(uint32_t syncInterval, uint32_t flags)
{
    if (!PresentLog::allowed(syncInterval, flags, desc_.flags))
        return Result::InvalidCall;
    if (failed(device_->deviceRemovedReason()))
        return Result::DeviceRemoved;
    const Result code = PresentLog::nextCode(presentCodes);
    if (failed(code))
        return code;
    D3d11Executor* executor = device_->shared()->executor();
    if (const uint8_t* late = executor ? executor->readLate(*buffers_[0], latency_) : nullptr)
        showBytesInWindow(late, buffers_[0]->memory(), desc_.format, picture_, window_);
    else if (!buffers_[0]->gpuNewer())
        showInWindow(buffers_[0]->memory(), desc_.format, picture_, window_);
    device_->immediateContext()->endFrame();
    log_.count(syncInterval, flags);
    // The host makes no more frames ahead than the device draws.
    giveRoomWhenDone(waitable_, executor);
    return code;
}

void DxgiSwapChain::showPresented()
{
    D3d11Executor* executor = device_->shared()->executor();
    if (const uint8_t* late = executor ? executor->readLatest(*buffers_[0]) : nullptr)
        showBytesInWindow(late, buffers_[0]->memory(), desc_.format, picture_, window_);
}

Result DxgiSwapChain::resizeBuffers(uint32_t count, uint32_t width, uint32_t height, Format format, uint32_t flags)
{
    // The last picture presented is shown before its buffer goes.
    showPresented();
    std::string reason;
    const Ref<D3d11Context> context = device_->immediateContext();
    for (const auto& buffer : buffers_)
        context->forgetRecordsOf(*buffer);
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

Result DxgiSwapChain::queryFrameLatency(DxgiFrameLatency*& out)
{
    out = factory_->setup().frameLatency ? this : nullptr;
    return out ? Result::Ok : Result::NoInterface;
}

Result DxgiSwapChain::setMaximumFrameLatency(uint32_t frames)
{
    return setFrameLatency(waitable_.get(), latency_, frames);
}

Result DxgiSwapChain::lastPresentCount(uint32_t& count) const
{
    count = uint32_t(log_.presents);
    return Result::Ok;
}

Result DxgiSwapChain::frameStatistics(DxgiFrameStatistics& out) const
{
    return log_.frameStatistics(out);
}

} // namespace qv::plat::gfx
