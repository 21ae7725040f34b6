// The swap chain: its two kinds, the back buffer's views, its remaking and fitting to the
// window, the present of a frame and the waits the display pacer uses.
#include "render/d3d11/d3d11_impl.h"

#include "platform/gfx/frame_latency_waitable.h"
#include "render/d3d11/backend_settings.h"
#include "render/d3d11/steady_ms.h"

#include <cstdio>

namespace qv {

namespace gfx = plat::gfx;

gfx::DxgiSwapChainDesc D3D11Renderer::Impl::chainDesc(SwapChainKind kind) const
{
    gfx::DxgiSwapChainDesc desc;
    desc.width = 0;
    desc.height = 0;
    desc.format = DXGI_FORMAT_B8G8R8A8_UNORM;
    desc.sampleCount = 1;
    desc.bufferUsage = gfx::kUsageRenderTargetOutput;
    desc.windowed = true;
    desc.swapEffect = gfx::DxgiSwapEffect::FlipDiscard;
    if (kind == SwapChainKind::Paced) {
        desc.bufferCount = 3;
        desc.flags = gfx::kSwapChainFrameLatencyWaitable | (chain.tearing ? gfx::kSwapChainAllowTearing : 0);
    } else {
        desc.bufferCount = 2;
        desc.flags = 0;
    }
    return desc;
}

bool D3D11Renderer::Impl::attachSwapChain(std::string& reason)
{
    chain.waitable.reset();
    chain.room = false;
    chain.hasChain = static_cast<bool>(swapChain);
    if (chain.kindInForce != SwapChainKind::Paced || !swapChain)
        return chain.hasChain;
    if (gfx::failed(swapChain->setMaximumFrameLatency(2)) || !swapChain->frameLatencyWaitable()) {
        reason = "the swap chain gave no frame latency object";
        return false;
    }
    chain.waitable = swapChain->frameLatencyWaitable();
    return true;
}

bool D3D11Renderer::Impl::createSwapChain(SwapChainKind kind)
{
    const gfx::Ref<gfx::DxgiFactory> factory = device->adapter()->factory();
    chain.kindInForce = kind;
    chain.tearing = factory->supportsTearing();
    swapChain.reset();
    const gfx::Result made = factory->createSwapChain(*device, chainDesc(kind), *presentWindow, swapChain);
    if (gfx::failed(made)) {
        swapChain.reset();
        std::printf("d3d11: cannot make the %s swap chain (0x%08lX)\n", swapChainKindName(kind),
                    static_cast<unsigned long>(made));
        return false;
    }
    std::string reason;
    if (!attachSwapChain(reason))
        std::printf("d3d11: %s; its presents are not paced by its room\n", reason.c_str());
    return makeBackBufferView(nullptr);
}

void D3D11Renderer::Impl::releaseBackBuffer()
{
    backBufferView.reset();
    backBufferCopy.reset();
    hostUiCopy.reset();
}

bool D3D11Renderer::Impl::makeBackBufferView(std::string* error)
{
    releaseBackBuffer();
    gfx::Ref<gfx::D3d11Texture2D> back;
    if (!swapChain || gfx::failed(swapChain->getBuffer(0, back))) {
        if (error)
            *error = "GetBuffer failed";
        return false;
    }
    if (gfx::failed(device->createRenderTargetView(*back, nullptr, backBufferView))) {
        if (error)
            *error = "CreateRenderTargetView failed";
        return false;
    }
    gfx::D3d11Texture2DDesc desc = back->desc();
    backWidth = desc.width;
    backHeight = desc.height;
    desc.usage = gfx::D3d11Usage::Staging;
    desc.bindFlags = 0;
    desc.cpuAccess = gfx::kCpuRead;
    desc.miscFlags = 0;
    if (gfx::failed(device->createTexture2D(desc, nullptr, backBufferCopy)))
        backBufferCopy.reset();
    return true;
}

void D3D11Renderer::Impl::remakeSwapChain()
{
    if (chain.kindAsked == chain.kindInForce || !device || !presentWindow)
        return;
    context->setRenderTargets(0, nullptr, nullptr);
    releaseBackBuffer();
    chain.waitable.reset();
    chain.hasChain = false;
    chain.room = false;
    swapChain.reset();
    context->flush();

    const SwapChainKind old = chain.kindInForce;
    if (createSwapChain(chain.kindAsked)) {
        ++chain.remakes;
        return;
    }
    std::printf("%s: cannot make the %s swap chain; the %s one made again\n", "d3d11",
                swapChainKindName(chain.kindAsked), swapChainKindName(old));
    chain.kindAsked = old;
    if (!createSwapChain(old))
        std::printf("%s: cannot make a swap chain again; nothing is presented\n", "d3d11");
}

void D3D11Renderer::Impl::resizeSwapChain()
{
    int32_t width = 0, height = 0;
    if (parent)
        parent->clientSize(width, height);
    if (!presentWindow || width <= 0 || height <= 0) {
        readRefreshRate();
        return;
    }
    if (presentWindow->ownedByCallingThread()) {
        int32_t ownWidth = 0, ownHeight = 0;
        presentWindow->clientSize(ownWidth, ownHeight);
        if (ownWidth != width || ownHeight != height)
            presentWindow->setClientSize(width, height);
    } else {
        presentWindow->clientSize(width, height);
        if (width <= 0 || height <= 0) {
            readRefreshRate();
            return;
        }
    }
    if (swapChain && (uint32_t(width) != backWidth || uint32_t(height) != backHeight)) {
        context->setRenderTargets(0, nullptr, nullptr);
        releaseBackBuffer();
        const gfx::Result resized = swapChain->resizeBuffers(0, uint32_t(width), uint32_t(height),
                                                             DXGI_FORMAT_UNKNOWN, chainDesc(chain.kindInForce).flags);
        if (gfx::failed(resized))
            std::printf("d3d11: cannot resize the swap chain to %ux%u (0x%08lX)\n", unsigned(width), unsigned(height),
                        static_cast<unsigned long>(resized));
        static_cast<void>(makeBackBufferView(nullptr));
    }
    readRefreshRate();
}

void D3D11Renderer::Impl::presentFrame(const PresentAsk& ask, bool drawAfter)
{
    const bool paced = chain.kindInForce == SwapChainKind::Paced;
    if (paced)
        gpuWait.markFrame(*context);
    const double presentStart = steadyMs();
    const bool vsync = settings && settings->yesNo("display.vsync", false);
    static_cast<void>(chain.present(*swapChain, ask, vsync));
    presentMs += steadyMs() - presentStart;
    if (drawAfter) {
        // The frame drawing fills this in; a quiet frame is drawn here, after its present.
        if (paced) {
            gpuWait.markFrame(*context);
            context->flush();
        }
    }
    ++presentCount;
}

bool D3D11Renderer::Impl::waitForRoom(double milliseconds)
{
    return swapChain ? chain.waitForRoom(milliseconds) : true;
}

bool D3D11Renderer::Impl::waitForGpu(double milliseconds)
{
    if (chain.kindInForce != SwapChainKind::Paced || !gpuWait.makeQueries(device.get()))
        return waitForRoom(milliseconds);
    const double start = steadyMs();
    if (!waitForRoom(milliseconds))
        return false;
    const double left = milliseconds > 0 ? std::max(0.0, milliseconds - (steadyMs() - start)) : 0.0;
    const bool done = gpuWait.waitFor(*context, 2, left);
    if (gpuWait.takeReport())
        chain.noteStall("the GPU's frames");
    return done;
}

PresentCaps D3D11Renderer::Impl::presentCaps() const
{
    PresentCaps caps;
    if (swapChain)
        caps.maxSyncInterval = chain.kindInForce == SwapChainKind::Paced ? 1 : 4;
    caps.waitable = static_cast<bool>(chain.waitable);
    caps.lowLatency = false;
    caps.lendable = true;
    return caps;
}

} // namespace qv
