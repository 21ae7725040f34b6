// The recreated HUD drawn over the picture: the HUD object started once when the frame
// building first asks for it, and the HUD stage's frame drawn by it under its GPU span and
// pass; then the host interface drawn into the target.
#include "render/d3d12/d3d12_impl.h"

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/hud/hud_stage.h"

#include <algorithm>

namespace qv {

std::string D3D12Renderer::Impl::startHudOverlay()
{
    const std::string& reason = hud.start(gpu, programSet, programs);
    // This backend has an overlay pass to offer; whether it started is the overlay's own.
    resolve.hud.overlayAble = true;
    resolve.hud.overlayStarted = hud.ready();
    resolve.hud.overlayStatus = reason;
    return reason;
}

void D3D12Renderer::Impl::drawHud(HudStage& stage, const CanvasLayout& layout, D3D12Texture& target, uint32_t width,
                                  uint32_t height, bool alone)
{
    bool drawnAlone = alone;
    if (drawHudPlanes(stage, layout, width, height, drawnAlone))
        compositeHud(target, drawnAlone);
}

bool D3D12Renderer::Impl::drawHudPlanes(HudStage& stage, const CanvasLayout& layout, uint32_t width, uint32_t height,
                                        bool& alone)
{
    if (layout.canvasWidth <= 0 || layout.canvasHeight <= 0 || !hud.ready())
        return false;
    NamedTimes& named = frameTimes.named;
    D3D12Stopwatch step;
    HudDrawResult result;
    const bool prepared = hud.prepare(stage, layout, width, alone, result);
    named.add("HUD's shapes made (inside the HUD)", step.ms());
    if (!prepared)
        return false;
    named.add("HUD's shapes: the title's draw (the rest of them the tessellation)", stage.lastDrawMs);
    alone = result.alone;
    step = D3D12Stopwatch();
    timing.beginSpan(GpuTiming::Span::HudOverlay);
    openPass("HUD");
    hud.drawPlanes(drawState, width, height, result, publishedFrame);
    closePass();
    timing.endSpan(GpuTiming::Span::HudOverlay);
    named.add("HUD's mesh uploaded and drawn (inside the HUD)", step.ms());
    return true;
}

void D3D12Renderer::Impl::compositeHud(D3D12Texture& target, bool alone)
{
    if (alone) {
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        clearColourTarget(gpu, target, black);
    }
    hud.composite(drawState, target);
}

void D3D12Renderer::Impl::drawHostInterface(D3D12Texture& target, bool clearFirst)
{
    if (!hostInterface.draws() || !target.resource || target.targetViewSlot == 0)
        return;
    timing.beginSpan(GpuTiming::Span::HostInterface);
    gpu.openCommandList();
    if (clearFirst) {
        const float backdrop[4] = {0.06f, 0.06f, 0.07f, 1.0f};
        clearColourTarget(gpu, target, backdrop);
    } else {
        gpu.transition(target, d3d12_state::renderTarget);
        gpu.flushBarriers();
    }
    ID3D12GraphicsCommandList7* list = gpu.list();
    const D3D12_CPU_DESCRIPTOR_HANDLE handle = gpu.targetHandle(target.targetViewSlot);
    list->OMSetRenderTargets(1, &handle, FALSE, nullptr);
    int32_t clientWidth = int32_t(target.width), clientHeight = int32_t(target.height);
    if (surface)
        surface.clientSize(clientWidth, clientHeight);
    const uint32_t width = uint32_t(std::max(1, clientWidth));
    const uint32_t height = uint32_t(std::max(1, clientHeight));
    const D3D12_VIEWPORT viewport{0, 0, float(width), float(height), 0, 1};
    const D3D12_RECT whole{0, 0, LONG(width), LONG(height)};
    list->RSSetViewports(1, &viewport);
    list->RSSetScissorRects(1, &whole);
    hostUi.commandList = list;
    hostInterface.draw();
    hostUi.commandList = nullptr;
    // The host's code set heaps, root signatures and a pipeline of its own.
    gpu.rebindHeaps();
    timing.endSpan(GpuTiming::Span::HostInterface);

    pictureReads.keepWindow(gpu, target);
}

} // namespace qv
