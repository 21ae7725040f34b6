// The road of one vertical blank through the backend: the frame taken from the host, the
// end of the frame run by prerender or present, and the present.
#include "render/d3d11/d3d11_impl.h"

#include "console/gpu.h"
#include "render/d3d11/steady_ms.h"
#include "render/frame_input.h"

#include <algorithm>
#include <cstring>

namespace qv {

namespace gfx = plat::gfx;

void D3D11Renderer::Impl::takeFrame(const FrameInput& input)
{
    if (!device || deviceLost())
        return;
    hasMovie = false;
    if (!input.gpu)
        return;
    hostWidth = input.hostUiWidth;
    hostHeight = input.hostUiHeight;
    frameGpu = input.gpu;
    frameCapture = input.capture;

    const GpuDisplayState& display = input.gpu->publishedDisplay;
    displayX = display.startX;
    displayY = display.startY;
    displayWidth = display.width != 0 ? display.width : 320;
    displayHeight = display.height != 0 ? display.height : 240;

    if (presentWindow && parent && presentWindow.ownedByCallingThread()) {
        int32_t width = 0, height = 0, ownWidth = 0, ownHeight = 0;
        parent->clientSize(width, height);
        presentWindow.clientSize(ownWidth, ownHeight);
        if (width > 0 && height > 0 && (width != ownWidth || height != ownHeight))
            presentWindow.setClientSize(width, height);
    }
    if (input.capture)
        frameNumber = input.frame;
    // The scene step builds the frame here; until it does, the frame is an empty one that
    // draws nothing and is shown as the back buffer's clear.
    framePending = true;
    quietFrame = false;
}

void D3D11Renderer::Impl::endFrame()
{
    remakeSwapChain();
    if (!swapChain)
        return;
    resizeSwapChain();
    workOffModels();

    if (!gpuClock.working() && device && context)
        static_cast<void>(gpuClock.makeQueries(*device, *context));
    gpuTiming.setClock(&gpuClock);
    gpuTiming.beginFrame();

    const double drawStart = steadyMs();
    if (framePending && !frameHeld) {
        if (quietFrame)
            ++quietFrames;
        else
            ++drawnFrames;
        framePending = false;
    }
    frameDrawMs += steadyMs() - drawStart;

    const double scanStart = steadyMs();
    scanOut();
    scanOutMs += steadyMs() - scanStart;

    if (gpuTiming.frameOpen())
        gpuTiming.endFrame();

    frameDrawn = true;
    drawAfterPresent = quietFrame;
}

void D3D11Renderer::Impl::scanOut()
{
    if (!backBufferView)
        return;
    static constexpr float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    gfx::D3d11RenderTargetView* target = backBufferView.get();
    context->setRenderTargets(1, &target, nullptr);
    context->clearRenderTargetView(*backBufferView, kBlack);
    if (backBufferCopy)
        context->copyResource(*backBufferCopy, backBufferView->resource());
}

bool D3D11Renderer::Impl::chainAfterRetry()
{
    // A chain that could not be made again for another kind is tried again here, as the end
    // of the frame that would try it is not reached without a chain.
    if (!swapChain)
        remakeSwapChain();
    return bool(swapChain);
}

void D3D11Renderer::Impl::present(const PresentAsk& ask)
{
    if (!device || !parent || deviceLost() || !chainAfterRetry())
        return;
    if (!frameDrawn) {
        endFrame();
        if (!frameDrawn)
            return;
    }
    frameDrawn = false;
    presentFrame(ask, drawAfterPresent);
}

bool D3D11Renderer::Impl::prerender()
{
    if (!device || !parent || deviceLost() || !chainAfterRetry())
        return false;
    if (!frameDrawn) {
        endFrame();
        context->flush();
    }
    return frameDrawn;
}

} // namespace qv
