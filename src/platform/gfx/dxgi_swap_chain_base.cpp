#include "platform/gfx/dxgi_swap_chain_base.h"

#include "platform/gfx/dxgi_adapter.h"
#include "platform/log.h"

namespace qv::plat::gfx {

DxgiSwapChainBase::DxgiSwapChainBase(Ref<DxgiFactory> factory, const DxgiSwapChainDesc& desc, Window& window)
    : RefCounted(factory->tally()), factory_(std::move(factory)), desc_(desc), window_(window)
{
    if (desc_.flags & kSwapChainFrameLatencyWaitable)
        waitable_ = std::make_shared<FrameLatencyWaitable>(latency_);
}

DxgiSwapChainBase::~DxgiSwapChainBase() = default;

Result DxgiSwapChainBase::checkNew(bool deviceRemoved, const std::string& kindProblem, const DxgiFactory& factory,
                                   DxgiSwapChainDesc& desc, Window& window, std::string& reason)
{
    if (deviceRemoved) {
        reason = "the device was removed";
        return Result::DeviceRemoved;
    }
    reason = kindProblem.empty() ? chainDescProblem(desc, factory.supportsTearing()) : kindProblem;
    if (!reason.empty())
        return Result::InvalidCall;
    fillWindowSize(window, desc.width, desc.height);
    return Result::Ok;
}

Result DxgiSwapChainBase::present(uint32_t syncInterval, uint32_t flags)
{
    if (!PresentLog::allowed(syncInterval, flags, desc_.flags))
        return Result::InvalidCall;
    if (deviceRemoved())
        return Result::DeviceRemoved;
    const Result code = PresentLog::nextCode(presentCodes);
    if (failed(code))
        return code;
    showBackBuffer();
    log_.count(syncInterval, flags);
    // The host makes no more frames ahead than the device draws.
    giveRoomBack();
    return code;
}

Result DxgiSwapChainBase::resizeBuffers(uint32_t count, uint32_t width, uint32_t height, Format format, uint32_t flags)
{
    beforeResize();
    std::string reason;
    const std::vector<uint32_t> references = bufferReferences();
    for (size_t i = 0; i < references.size() && reason.empty(); ++i)
        if (references[i] > 1)
            reason = "buffer " + std::to_string(i) + " is still held by " + std::to_string(references[i] - 1) +
                     " references outside the chain";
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

Result DxgiSwapChainBase::queryFrameLatency(DxgiFrameLatency*& out)
{
    out = factory_->setup().frameLatency ? this : nullptr;
    return out ? Result::Ok : Result::NoInterface;
}

Result DxgiSwapChainBase::setMaximumFrameLatency(uint32_t frames)
{
    return setFrameLatency(waitable_.get(), latency_, frames);
}

Result DxgiSwapChainBase::lastPresentCount(uint32_t& count) const
{
    count = uint32_t(log_.presents);
    return Result::Ok;
}

} // namespace qv::plat::gfx
