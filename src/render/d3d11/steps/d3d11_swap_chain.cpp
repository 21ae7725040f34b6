// The swap chain: its making in either kind, the back buffer's views, its remaking and fitting to the
// window, the present of a frame and the waits the display pacer uses.
#include "render/d3d11/d3d11_impl.h"

#include "base/time_units.h"
#include "platform/clock.h"
#include "world/render_settings/backend_settings.h"
#include "world/render_settings/render_setting_keys.h"

namespace qv {

namespace gfx = plat::gfx;

bool D3D11Renderer::Impl::createSwapChain(int32_t kind, gfx::DxgiFactory& factory)
{
    if (!chain.make(kind, factory, *device, presentWindow))
        return false;
    return makeBackBufferView(nullptr);
}

void D3D11Renderer::Impl::releaseBackBuffer()
{
    pictureCopyOwed = PictureCopy::none;
    chain.releaseBuffer();
}

bool D3D11Renderer::Impl::makeBackBufferView(std::string* error)
{
    releaseBackBuffer();
    return chain.takeBuffer(*device, error);
}

void D3D11Renderer::Impl::remakeSwapChain()
{
    if (!chain.remakeDue() || !device || !presentWindow)
        return;
    pictureCopyOwed = PictureCopy::none;
    chain.remake(*device, *context, presentWindow);
}

void D3D11Renderer::Impl::resizeSwapChain()
{
    // The chain is left as it is while the host window has no client area.
    int32_t width = 0, height = 0;
    if (parent)
        parent->clientSize(width, height);
    if (width <= 0 || height <= 0 || !presentWindow.followParent(width, height)) {
        readRefreshRate();
        return;
    }
    if (chain && chain.sizeDiffers(uint32_t(width), uint32_t(height))) {
        context->setRenderTargets(0, nullptr, nullptr);
        releaseBackBuffer();
        chain.resize(uint32_t(width), uint32_t(height));
        static_cast<void>(makeBackBufferView(nullptr));
    }
    readRefreshRate();
}

void D3D11Renderer::Impl::presentFrame(const PresentAsk& ask, bool drawAfter)
{
    const bool paced = chain.paced();
    if (paced)
        gpuWait.markFrame(*context);
    presentTimings.startPhase(PresentTimings::Phase::Present);
    const bool vsync = settings && settings->yesNo(setting::displayVsync);
    chain.present(ask, vsync);
    presentTimings.stopPhase(PresentTimings::Phase::Present);
    if (drawAfter) {
        // A quiet frame is drawn here, after its present.
        const double drawStart = monotonicMs();
        presentTimings.startPhase(PresentTimings::Phase::Draw);
        drawFrame();
        presentTimings.stopPhase(PresentTimings::Phase::Draw);
        frameRecord.drew(monotonicMs() - drawStart);
        if (gpuTiming.frameOpen())
            gpuTiming.endFrame();
        if (paced) {
            gpuWait.markFrame(*context);
            context->flush();
        }
    }
    presentTimings.record(chain.countPresent(), frameRecord.number());
}

bool D3D11Renderer::Impl::waitForRoom(double milliseconds)
{
    return chain.waitForRoom(milliseconds);
}

bool D3D11Renderer::Impl::waitForGpu(double milliseconds)
{
    if (!chain.paced() || !gpuWait.makeFrameQueries(device.get()))
        return waitForRoom(milliseconds);
    const double start = monotonicMs();
    if (!waitForRoom(milliseconds))
        return false;
    const double left = milliseconds > 0 ? std::max(0.0, milliseconds - (monotonicMs() - start)) : 0.0;
    presentTimings.startPhase(PresentTimings::Phase::GpuWait);
    const bool done = gpuWait.waitForGpuFrames(*context, 2, left);
    presentTimings.stopPhase(PresentTimings::Phase::GpuWait);
    if (gpuWait.takeReport())
        chain.noteStall("the GPU's frames");
    return done;
}

PresentCaps D3D11Renderer::Impl::presentCaps() const
{
    PresentCaps caps;
    if (chain)
        caps.maxSyncInterval = chain.paced() ? 1 : 4;
    caps.waitable = chain.waitable();
    caps.lowLatency = false;
    caps.lendable = true;
    return caps;
}

} // namespace qv
