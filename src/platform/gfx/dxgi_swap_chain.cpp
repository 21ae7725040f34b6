#include "platform/gfx/dxgi_swap_chain.h"

#include "platform/gfx/d3d11_context.h"
#include "platform/gfx/d3d11_device.h"
#include "platform/gfx/d3d11_executor.h"
#include "platform/gfx/dxgi_adapter.h"

namespace qv::plat::gfx {

Result DxgiSwapChain::make(Ref<DxgiFactory> factory, D3d11Device& device, const DxgiSwapChainDesc& asked,
                           Window& window, Ref<DxgiSwapChain>& out, std::string& reason)
{
    out.reset();
    DxgiSwapChainDesc desc = asked;
    const Result checked = checkNew(failed(device.deviceRemovedReason()), {}, *factory, desc, window, reason);
    if (failed(checked))
        return checked;
    return adoptMade(new DxgiSwapChain(std::move(factory), device, desc, window), out, reason);
}

DxgiSwapChain::DxgiSwapChain(Ref<DxgiFactory> factory, D3d11Device& device, const DxgiSwapChainDesc& desc,
                             Window& window)
    : DxgiSwapChainBase(std::move(factory), desc, window), device_(Ref<D3d11Device>::share(&device))
{}

DxgiSwapChain::~DxgiSwapChain() = default;

bool DxgiSwapChain::deviceRemoved() const
{
    return failed(device_->deviceRemovedReason());
}

Result DxgiSwapChain::makeBuffers(std::string& reason)
{
    buffers_.clear();
    picture_ = ShownPicture{};
    D3d11Texture2DDesc texture;
    texture.width = desc().width;
    texture.height = desc().height;
    texture.format = desc().format;
    texture.bindFlags = kBindRenderTarget | kBindShaderResource;
    std::string why;
    if (!Resource::checkShape({Dimension::Texture2D, desc().format, desc().width, desc().height, 1, 1, 1, 1}, why)) {
        reason = "the chain's buffers: " + why;
        return Result::InvalidCall;
    }
    for (uint32_t i = 0; i < desc().bufferCount; ++i)
        buffers_.push_back(Ref<D3d11Texture2D>::adopt(new D3d11Texture2D(device_->shared(), texture)));
    return Result::Ok;
}

std::vector<uint32_t> DxgiSwapChain::bufferReferences() const
{
    return referencesOf(buffers_);
}

Result DxgiSwapChain::getBuffer(uint32_t index, Ref<D3d11Texture2D>& out)
{
    out.reset();
    if (index >= buffers_.size())
        return Result::InvalidCall;
    out = buffers_[index];
    return Result::Ok;
}

void DxgiSwapChain::showBackBuffer()
{
    D3d11Executor* executor = device_->shared()->executor();
    if (const uint8_t* late = executor ? executor->readLate(*buffers_[0], latency()) : nullptr)
        showBytesInWindow(late, buffers_[0]->memory(), desc().format, picture_, window());
    else if (!buffers_[0]->gpuNewer())
        showInWindow(buffers_[0]->memory(), desc().format, picture_, window());
    device_->immediateContext()->endFrame();
}

void DxgiSwapChain::giveRoomBack()
{
    giveRoomWhenDone(waitable(), device_->shared()->executor());
}

void DxgiSwapChain::showPresented()
{
    D3d11Executor* executor = device_->shared()->executor();
    if (const uint8_t* late = executor ? executor->readLatest(*buffers_[0]) : nullptr)
        showBytesInWindow(late, buffers_[0]->memory(), desc().format, picture_, window());
}

void DxgiSwapChain::beforeResize()
{
    showPresented();
    const Ref<D3d11Context> context = device_->immediateContext();
    for (const auto& buffer : buffers_)
        context->forgetRecordsOf(*buffer);
}

} // namespace qv::plat::gfx
