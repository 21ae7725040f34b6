// The frame's end around the swap chain: the chain remade when the kind asked changes and
// resized to the window, the host's waits, the back buffer drawn, the list submitted and the
// chain presented.
#include "render/d3d12/d3d12_impl.h"

#include "base/time_units.h"
#include "platform/log.h"
#include "render/d3d12/device/d3d12_device_door.h"
#include "render/display/quiet_frame.h"
#include "world/render_settings/render_setting_keys.h"

#include <algorithm>

namespace qv {

namespace gfx = plat::gfx;

bool D3D12Renderer::Impl::waitForRoom(double ms)
{
    if (!chain.swapChain())
        return true;
    const double start = monotonicMs();
    if (!chain.waitForRoom(ms))
        return false;
    // A paced chain's room comes back as the device finishes a frame, so it already bounds
    // the frames in flight: without VSync the device draws one while the host records the
    // next. With VSync, or a chain without that room, the frame before is waited for.
    const bool vsync = settings && settings->yesNo(setting::displayVsync);
    if (frameFlow.drawn() || (chain.paced() && !vsync))
        return true;
    return gpu.waitFramesInFlight(ms > 0.0 ? std::max(ms - (monotonicMs() - start), 0.0) : 0.0, 1);
}

bool D3D12Renderer::Impl::waitForGpu(double ms)
{
    if (!chain.paced())
        return waitForRoom(ms);
    const double start = monotonicMs();
    if (!chain.waitForRoom(ms))
        return false;
    return gpu.waitFramesInFlight(std::max(ms - (monotonicMs() - start), 0.0), 2);
}

bool D3D12Renderer::Impl::waitLowLatency(double ms)
{
    const double start = monotonicMs();
    if (!reflex.waitLowLatency(ms))
        return false;
    return gpu.waitFramesInFlight(std::max(ms - (monotonicMs() - start), 0.0), 2);
}

void D3D12Renderer::Impl::releaseBackBuffers()
{
    chain.releaseBuffers();
    pictureReads.forget();
}

void D3D12Renderer::Impl::applyChainKind()
{
    if (chain.remake(streamline.upgradeFactoryForStreamline(maker.factory()), surface))
        pictureReads.forget();
}

void D3D12Renderer::Impl::followWindowSize()
{
    int32_t width = 0, height = 0;
    if (!surface.followParent(width, height))
        return;
    if (chain.resize(uint32_t(width), uint32_t(height)))
        pictureReads.forget();
}

bool D3D12Renderer::Impl::prerender()
{
    if (chain.failed() || !chain.swapChain() || !hostWindow || !gpu.device())
        return false;
    if (!frameFlow.drawn())
        endFrame();
    return frameFlow.drawn();
}

void D3D12Renderer::Impl::endFrame()
{
    applyChainKind();
    if (!chain.swapChain())
        return;
    followWindowSize();
    // The window's display is asked only from the window's own thread.
    if (surface.ownedByCallingThread())
        readRefreshRate();
    gpu.openCommandList();
    frameTimes.startPhase(PresentTimings::Phase::GpuWait);
    static_cast<void>(gpu.waitFramesInFlight(-1.0, chain.paced() ? 2 : 1));
    frameTimes.stopPhase(PresentTimings::Phase::GpuWait);
    workOffModels();
    // The GPU's clock is made ready at a frame's end, at every frame until it works, and
    // the timing ledger opens the frame's slot.
    if (!gpuClock.working())
        gpuClock.makeReady(gpu);
    timing.beginFrame();
    framePasses.begin();
    // The sun's passes the frame needs are known before it is drawn.
    decideSunStages();
    // The frame's CPU steps are marked from here.
    frameSteps.setOn(true);
    frameSteps.begin();
    // A frame that draws nothing into the displayed area is drawn after its present, so
    // that the picture on display goes out first.
    bool putOff = false;
    worldSettle = {};
    if (frameFlow.takeContent()) {
        putOff = canDrawAfterPresent();
        frameFlow.countDraw(putOff);
        if (!putOff) {
            timing.beginSpan(GpuTiming::Span::Scene);
            frameTimes.startPhase(PresentTimings::Phase::Draw);
            drawFrame();
            frameTimes.stopPhase(PresentTimings::Phase::Draw);
            timing.endSpan(GpuTiming::Span::Scene);
        }
    }
    frameSteps.mark("after the draw");

    D3D12Texture& back = chain.backBuffer();
    D3D12Texture& target = scanOutTarget(back);
    const bool intoPicture = &target != &back;
    // The scan-out's steps, each timed into the frame's named times; the GPU times the
    // picture's way onto the window and its copy as the scan-out's span.
    NamedTimes& named = frameTimes.named;
    frameTimes.startPhase(PresentTimings::Phase::ScanOut);
    timing.beginSpan(GpuTiming::Span::Composite);
    openPass("output");
    D3D12Stopwatch step;
    scanOut(target, intoPicture);
    named.add("scan-out's picture onto the window (the three before it inside)", step.ms());
    step = D3D12Stopwatch();
    pictureReads.keep(gpu, target);
    timing.probe("composite: the picture's copy kept");
    named.add("scan-out's copy of the picture", step.ms());
    closePass();
    timing.endSpan(GpuTiming::Span::Composite);
    frameTimes.stopPhase(PresentTimings::Phase::ScanOut);
    // The host interface draws over the window's picture, over a backdrop when the game
    // went into the interface picture; without it such a window shows black.
    step = D3D12Stopwatch();
    if (hostInterface.draws()) {
        drawHostInterface(back, intoPicture);
    } else {
        if (intoPicture) {
            gpu.openCommandList();
            gpu.transition(back, d3d12_state::renderTarget);
            gpu.flushBarriers();
            const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            gpu.list()->ClearRenderTargetView(gpu.targetHandle(back.targetViewSlot), black, 0, nullptr);
        }
        pictureReads.windowNotComposed();
    }
    named.add("scan-out's host interface", step.ms());
    if (!putOff) {
        step = D3D12Stopwatch();
        if (timing.frameOpen())
            timing.endFrame();
        named.add("scan-out's GPU timer closed", step.ms());
    }
    gpu.transition(back, d3d12_state::present);
    step = D3D12Stopwatch();
    gpu.submit(putOff);
    named.add("scan-out's list handed to the driver", step.ms());
    lightRecords = 0; // the staged vertices served this frame's list only
    reflex.markFrameEnd();
    pictureReads.noteFence(gpu);
    frameFlow.drew(putOff);
}

bool D3D12Renderer::Impl::canDrawAfterPresent() const
{
    if (held || !publishedFrame || !display.published)
        return false;
    const LedgerRect shown{display.x, display.y, display.x + display.width, display.y + display.height};
    return isQuietFrame(publishedFrame, shown, worldRect);
}

void D3D12Renderer::Impl::drawPutOffFrame()
{
    frameSteps.begin();
    gpu.openCommandList();
    frameSteps.mark("the frame's list opened");
    timing.beginSpan(GpuTiming::Span::Scene);
    frameTimes.startPhase(PresentTimings::Phase::Draw);
    drawFrame();
    frameTimes.stopPhase(PresentTimings::Phase::Draw);
    timing.endSpan(GpuTiming::Span::Scene);
    resolveMirror();
    frameSteps.mark("the mirror resolved");
    if (timing.frameOpen())
        timing.endFrame();
    gpu.submit(false);
    frameSteps.mark("the frame handed to the GPU");
    lightRecords = 0;
}

void D3D12Renderer::Impl::present(const PresentAsk& ask)
{
    if (!prerender())
        return;
    submitFrame(ask, frameFlow.presenting());
}

void D3D12Renderer::Impl::submitFrame(const PresentAsk& ask, bool drawAfter)
{
    // No upscaler runs here, so a settle's history is whole again at its first present.
    settleState.presented();

    // A Reflex frame looks for room without waiting, and its present does not wait again.
    PresentAsk passed = ask;
    bool noRoom = false;
    if (reflex.phase() != 0 && !ask.paced) {
        noRoom = !chain.waitForRoom(0.0);
        passed.paced = true;
    }
    // No settings key marks pictures not begun under Reflex: the renderer options leave it off.
    reflex.notePresent(noRoom, false);
    reflex.markPresentStart();
    const bool vsync = settings && settings->yesNo(setting::displayVsync);
    frameTimes.startPhase(PresentTimings::Phase::Present);
    const gfx::Result result = chain.present(passed, vsync);
    frameTimes.stopPhase(PresentTimings::Phase::Present);
    if (drawAfter)
        drawPutOffFrame();
    // A lost device was recorded by the present state; any failure presented nothing.
    if (gfx::failed(result))
        return;
    reflex.markPresentEnd();
    if (const double taken = frameFlow.takeTakenMs(); taken > 0.0)
        planes.scaleFit.measured(std::max(monotonicMs() - taken, timing.lastFrameMs()));
    // The frame's CPU phases go into the record of presented frames.
    frameTimes.record(chain.presents(), frameFlow.lastTaken());
    gpu.setFrameNumber(chain.presents());
    pipelines.setPresentNumber(chain.presents());
    pipelines.savePipelineList(true);
}

} // namespace qv
