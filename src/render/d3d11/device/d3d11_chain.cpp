// The Direct3D 11 swap chain: its making, its back buffer's views and copies, its resize.
#include "render/d3d11/device/d3d11_chain.h"

#include "platform/log.h"
#include "render/present/chain_kind.h"
#include "render/present/present_report.h"
#include "render/present/present_window.h"
#include "render/reports/present_lines.h"

namespace qv {

namespace gfx = plat::gfx;

gfx::DxgiSwapChainDesc D3D11Chain::deviceChainDesc(gfx::DxgiFactory& factory)
{
    state_.pacedIntervalCap = true;
    state_.mode = state_.askedMode;
    state_.tearingSupported = factory.supportsTearing();
    return chainKindDesc(state_.mode, state_.tearingSupported);
}

void D3D11Chain::attachAdopted(std::function<gfx::Result()> removedReason)
{
    std::string reason;
    if (!state_.attachSwapChain(chain_.get(), reason))
        logStatus("d3d11", "%s; its presents are not paced by its room", reason.c_str());
    state_.removedReason = std::move(removedReason);
}

bool D3D11Chain::make(int32_t kind, gfx::DxgiFactory& factory, gfx::D3d11Device& device, PresentWindow& surface)
{
    state_.mode = kind;
    state_.tearingSupported = factory.supportsTearing();
    chain_.reset();
    const gfx::Result made = factory.createSwapChain(device, chainKindDesc(kind, state_.tearingSupported), *surface,
                                                     chain_);
    if (gfx::failed(made)) {
        chain_.reset();
        logStatus("d3d11", "cannot make the %s swap chain (0x%08lX)", chainKindName(kind),
                  static_cast<unsigned long>(made));
        return false;
    }
    std::string reason;
    if (!state_.attachSwapChain(chain_.get(), reason))
        logStatus("d3d11", "%s; its presents are not paced by its room", reason.c_str());
    return true;
}

bool D3D11Chain::takeBuffer(gfx::D3d11Device& device, std::string* error)
{
    releaseBuffer();
    gfx::Ref<gfx::D3d11Texture2D> back;
    if (!chain_ || gfx::failed(chain_->getBuffer(0, back))) {
        if (error)
            *error = "GetBuffer failed";
        return false;
    }
    if (gfx::failed(device.createRenderTargetView(*back, nullptr, buffer_.view))) {
        if (error)
            *error = "CreateRenderTargetView failed";
        return false;
    }
    gfx::D3d11Texture2DDesc desc = back->desc();
    buffer_.width = desc.width;
    buffer_.height = desc.height;
    desc.usage = gfx::D3d11Usage::Staging;
    desc.bindFlags = 0;
    desc.cpuAccess = gfx::kCpuRead;
    desc.miscFlags = 0;
    if (gfx::failed(device.createTexture2D(desc, nullptr, buffer_.copy)))
        buffer_.copy.reset();
    return true;
}

void D3D11Chain::copyPicture(gfx::D3d11Context& context)
{
    if (buffer_.copy && buffer_.view)
        context.copyResource(*buffer_.copy, buffer_.view->resource());
}

bool D3D11Chain::copyHostUi(gfx::D3d11Device& device, gfx::D3d11Context& context)
{
    if (!buffer_.copy)
        return false;
    if (!buffer_.hostUiCopy && gfx::failed(device.createTexture2D(buffer_.copy->desc(), nullptr, buffer_.hostUiCopy)))
        buffer_.hostUiCopy.reset();
    if (!buffer_.hostUiCopy)
        return false;
    context.copyResource(*buffer_.hostUiCopy, buffer_.view->resource());
    return true;
}

void D3D11Chain::releaseBuffer()
{
    buffer_.view.reset();
    buffer_.copy.reset();
    buffer_.hostUiCopy.reset();
}

void D3D11Chain::resize(uint32_t width, uint32_t height)
{
    releaseBuffer();
    if (!chain_)
        return;
    const gfx::Result resized = chain_->resizeBuffers(0, width, height, DXGI_FORMAT_UNKNOWN,
                                                      chainKindFlags(state_.mode, state_.tearingSupported));
    if (gfx::failed(resized))
        logStatus("d3d11", "cannot resize the swap chain to %ux%u (0x%08lX)", unsigned(width), unsigned(height),
                  static_cast<unsigned long>(resized));
}

void D3D11Chain::remake(gfx::D3d11Device& device, gfx::D3d11Context& context, PresentWindow& surface)
{
    context.setRenderTargets(0, nullptr, nullptr);
    drop();
    context.flush();

    gfx::Ref<gfx::DxgiFactory> factory;
    const gfx::Ref<gfx::DxgiAdapter> adapter = device.adapter();
    if (!adapter || gfx::failed(adapter->getParent(factory)) || !factory) {
        logStatus("d3d11", "no factory to make the swap chain again with; nothing is presented");
        return;
    }
    remakeChainOfKind("d3d11", state_, state_.askedMode, [&](int32_t kind, bool) {
        return make(kind, *factory, device, surface) && takeBuffer(device, nullptr);
    });
}

std::string D3D11Chain::refreshLine() const
{
    return refreshText(state_);
}

std::string D3D11Chain::presentLine() const
{
    return presentReport(state_);
}

std::string D3D11Chain::framesInFlightLines(const FramesInFlight& gate) const
{
    return framesInFlightReport(state_, gate);
}

PresentStats D3D11Chain::stats(const GpuTiming& timing, const PresentTimings& timings) const
{
    return state_.stats(chain_.get(), timing, timings);
}

void D3D11Chain::drop()
{
    releaseBuffer();
    state_.detachSwapChain();
    chain_.reset();
}

} // namespace qv
