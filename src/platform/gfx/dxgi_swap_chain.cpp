#include "platform/gfx/dxgi_swap_chain.h"

#include "platform/clock.h"
#include "platform/gfx/d3d11_context.h"
#include "platform/gfx/d3d11_device.h"
#include "platform/gfx/dxgi_adapter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace qv::plat::gfx {

namespace {

bool presentable(Format format)
{
    return format == DXGI_FORMAT_B8G8R8A8_UNORM || format == DXGI_FORMAT_R8G8B8A8_UNORM ||
           format == DXGI_FORMAT_R10G10B10A2_UNORM || format == DXGI_FORMAT_R16G16B16A16_FLOAT;
}

float fromHalf(uint16_t half)
{
    const int exponent = (half >> 10) & 0x1F;
    const float mantissa = float(half & 0x3FF);
    const float magnitude = exponent == 0    ? std::ldexp(mantissa, -24)
                            : exponent == 31 ? 65504.0f
                                             : std::ldexp(1024.0f + mantissa, exponent - 25);
    return (half & 0x8000) ? -magnitude : magnitude;
}

uint32_t channel8(float value)
{
    return uint32_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

// One texel of a presentable format as a 0xAARRGGBB pixel.
uint32_t toPixel(Format format, const uint8_t* texel)
{
    switch (format) {
    case DXGI_FORMAT_B8G8R8A8_UNORM:
        return uint32_t(texel[0]) | uint32_t(texel[1]) << 8 | uint32_t(texel[2]) << 16 | uint32_t(texel[3]) << 24;
    case DXGI_FORMAT_R8G8B8A8_UNORM:
        return uint32_t(texel[2]) | uint32_t(texel[1]) << 8 | uint32_t(texel[0]) << 16 | uint32_t(texel[3]) << 24;
    case DXGI_FORMAT_R10G10B10A2_UNORM: {
        uint32_t word = 0;
        std::memcpy(&word, texel, 4);
        const uint32_t r = (word >> 2) & 0xFF, g = (word >> 12) & 0xFF, b = (word >> 22) & 0xFF;
        return b | g << 8 | r << 16 | ((word >> 30) * 85) << 24;
    }
    default: {
        uint16_t half[4];
        std::memcpy(half, texel, 8);
        return channel8(fromHalf(half[2])) | channel8(fromHalf(half[1])) << 8 | channel8(fromHalf(half[0])) << 16 |
               channel8(fromHalf(half[3])) << 24;
    }
    }
}

} // namespace

Result DxgiSwapChain::make(Ref<DxgiFactory> factory, D3d11Device& device, const DxgiSwapChainDesc& asked,
                           Window& window, Ref<DxgiSwapChain>& out, std::string& reason)
{
    out.reset();
    DxgiSwapChainDesc desc = asked;
    if (failed(device.deviceRemovedReason())) {
        reason = "the device was removed";
        return Result::DeviceRemoved;
    }
    if (desc.swapEffect != DxgiSwapEffect::FlipDiscard && desc.swapEffect != DxgiSwapEffect::FlipSequential)
        reason = "only flip-model swap chains are made";
    else if (desc.bufferCount < 2 || desc.bufferCount > 16)
        reason = "a flip-model chain has 2 to 16 buffers, not " + std::to_string(desc.bufferCount);
    else if (desc.sampleCount != 1)
        reason = "a flip-model chain's buffers have one sample";
    else if (!presentable(desc.format))
        reason = "a chain's buffers cannot be " + formatName(desc.format);
    else if ((desc.flags & kSwapChainAllowTearing) && !factory->supportsTearing())
        reason = "this factory does not allow tearing";
    if (!reason.empty())
        return Result::InvalidCall;
    int32_t width = 0, height = 0;
    window.clientSize(width, height);
    if (desc.width == 0)
        desc.width = uint32_t(std::max(width, 1));
    if (desc.height == 0)
        desc.height = uint32_t(std::max(height, 1));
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
    current_ = 0;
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
    out = buffers_[(current_ + index) % buffers_.size()];
    return Result::Ok;
}

Result DxgiSwapChain::present(uint32_t syncInterval, uint32_t flags)
{
    const bool tearing = flags & kPresentAllowTearing;
    if (syncInterval > 4 || (tearing && (syncInterval != 0 || !(desc_.flags & kSwapChainAllowTearing)))) {
        std::printf("[dxgi] present: interval %u with flags 0x%X is not one this chain takes\n", syncInterval, flags);
        return Result::InvalidCall;
    }
    if (failed(device_->deviceRemovedReason()))
        return Result::DeviceRemoved;
    Result code = Result::Ok;
    if (!presentCodes.empty()) {
        code = presentCodes.front();
        presentCodes.pop_front();
        if (failed(code))
            return code;
    }
    show(*buffers_[current_]);
    current_ = (current_ + 1) % uint32_t(buffers_.size());
    ++presents_;
    if (tearing)
        ++tearingPresents_;
    refreshes_ += std::max(syncInterval, 1u);
    lastInterval_ = syncInterval;
    lastTime_ = monotonicNs();
    if (waitable_)
        waitable_->signal();
    return code;
}

void DxgiSwapChain::show(D3d11Texture2D& buffer)
{
    const Resource& memory = buffer.memory();
    const SubresourceLayout layout = memory.layout(0);
    if (picture_.width() != int32_t(layout.width) || picture_.height() != int32_t(layout.height))
        picture_.resize(int32_t(layout.width), int32_t(layout.height));
    const uint8_t* bytes = memory.readable();
    const uint32_t texelBytes = memory.format().blockBytes;
    for (uint32_t y = 0; y < layout.height; ++y) {
        uint32_t* row = picture_.row(int32_t(y));
        if (!bytes) {
            std::fill(row, row + layout.width, 0u);
            continue;
        }
        const uint8_t* from = bytes + layout.offset + uint64_t(y) * layout.rowBytes;
        for (uint32_t x = 0; x < layout.width; ++x)
            row[x] = toPixel(desc_.format, from + uint64_t(x) * texelBytes);
    }
    window_.present(picture_);
}

Result DxgiSwapChain::resizeBuffers(uint32_t count, uint32_t width, uint32_t height, Format format, uint32_t flags)
{
    std::string reason;
    const Ref<D3d11Context> context = device_->immediateContext();
    for (const auto& buffer : buffers_)
        context->forgetRecordsOf(*buffer);
    for (size_t i = 0; i < buffers_.size() && reason.empty(); ++i)
        if (buffers_[i]->refCount() > 1)
            reason = "buffer " + std::to_string(i) + " is still held by " +
                     std::to_string(buffers_[i]->refCount() - 1) + " references outside the chain";
    if (reason.empty() && ((flags ^ desc_.flags) & kSwapChainFrameLatencyWaitable))
        reason = "the frame-latency flag cannot change";
    if (reason.empty() && count != 0 && (count < 2 || count > 16))
        reason = "a flip-model chain has 2 to 16 buffers, not " + std::to_string(count);
    if (reason.empty() && format != DXGI_FORMAT_UNKNOWN && !presentable(format))
        reason = "a chain's buffers cannot be " + formatName(format);
    Result code = reason.empty() ? Result::Ok : Result::InvalidCall;
    if (reason.empty())
        code = factory_->script().check({"resizeBuffers", format, 0, 0}, reason);
    if (failed(code)) {
        std::printf("[dxgi] resizeBuffers: %s\n", reason.c_str());
        return code;
    }
    int32_t clientWidth = 0, clientHeight = 0;
    window_.clientSize(clientWidth, clientHeight);
    DxgiSwapChainDesc next = desc_;
    if (count != 0)
        next.bufferCount = count;
    next.width = width != 0 ? width : uint32_t(std::max(clientWidth, 1));
    next.height = height != 0 ? height : uint32_t(std::max(clientHeight, 1));
    if (format != DXGI_FORMAT_UNKNOWN)
        next.format = format;
    next.flags = flags;
    const DxgiSwapChainDesc old = desc_;
    desc_ = next;
    code = makeBuffers(reason);
    if (failed(code)) {
        std::printf("[dxgi] resizeBuffers: %s\n", reason.c_str());
        desc_ = old;
        std::string ignored;
        static_cast<void>(makeBuffers(ignored));
    }
    return code;
}

Result DxgiSwapChain::setMaximumFrameLatency(uint32_t frames)
{
    if (!waitable_)
        return Result::InvalidCall;
    if (frames == 0 || frames > 16)
        return Result::InvalidArg;
    latency_ = frames;
    waitable_->setLimit(frames);
    return Result::Ok;
}

Result DxgiSwapChain::lastPresentCount(uint32_t& count) const
{
    count = uint32_t(presents_);
    return Result::Ok;
}

Result DxgiSwapChain::frameStatistics(DxgiFrameStatistics& out) const
{
    out = {};
    if (presents_ == 0)
        return Result::FrameStatisticsDisjoint;
    out.presentCount = uint32_t(presents_);
    out.presentRefreshCount = refreshes_;
    out.syncRefreshCount = refreshes_;
    out.syncTime = lastTime_;
    out.syncGpuTime = lastTime_;
    return Result::Ok;
}

} // namespace qv::plat::gfx
