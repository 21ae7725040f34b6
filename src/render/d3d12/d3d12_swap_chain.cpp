// The swap chain: its two kinds, its buffers, its remaking when the kind asked changes,
// and the frame's end: the back buffer drawn, the list submitted and the chain presented.
#include "render/d3d12/d3d12_impl.h"

#include "platform/log.h"
#include "render/d3d12/d3d12_resource_state.h"
#include "render/options/render_setting_keys.h"

namespace qv {

namespace gfx = plat::gfx;

const char* D3D12Renderer::Impl::kindName(int32_t kind)
{
    return kind == PresentState::kPaced ? "paced" : "blocking";
}

bool D3D12Renderer::Impl::createSwapChain(int32_t kind, std::string* error)
{
    gfx::DxgiFactory* factory = maker.factory();
    if (!factory || !surface) {
        if (error)
            *error = "no factory or window to make the swap chain with";
        return false;
    }
    present_.mode = kind;
    present_.tearingSupported = factory->supportsTearing();
    gfx::DxgiSwapChainDesc desc;
    desc.width = 0;
    desc.height = 0;
    desc.format = DXGI_FORMAT_B8G8R8A8_UNORM;
    desc.sampleCount = 1;
    desc.bufferUsage = gfx::kUsageRenderTargetOutput;
    desc.windowed = true;
    desc.swapEffect = gfx::DxgiSwapEffect::FlipDiscard;
    desc.bufferCount = kind == PresentState::kPaced ? 3 : 2;
    desc.flags = kind == PresentState::kPaced ? gfx::kSwapChainFrameLatencyWaitable |
                                                    (present_.tearingSupported ? gfx::kSwapChainAllowTearing : 0u)
                                              : 0u;
    swapChain.reset();
    const gfx::Result made = factory->createSwapChainForQueue(gpu.queue(), desc, *surface, swapChain);
    if (gfx::failed(made)) {
        swapChain.reset();
        if (error)
            *error = std::string("cannot make the ") + kindName(kind) + " swap chain (" + gfx::resultText(made) + ")";
        return false;
    }
    present_.waitable = nullptr;
    if (kind == PresentState::kPaced) {
        static_cast<void>(swapChain->setMaximumFrameLatency(2));
        present_.waitable = swapChain->frameLatencyWaitable().get();
    }
    present_.hasSwapChain = true;
    return chainBuffers.take(gpu, *swapChain, error);
}

void D3D12Renderer::Impl::releaseBackBuffers()
{
    chainBuffers.release(gpu);
    copyPresent = false;
}

void D3D12Renderer::Impl::applyChainKind()
{
    if (!swapChain || wantedKind == present_.mode)
        return;
    releaseBackBuffers();
    std::string error;
    if (!createSwapChain(wantedKind, &error)) {
        logStatus("d3d12", "%s", error.c_str());
        return;
    }
    ++present_.remakes;
}

bool D3D12Renderer::Impl::prerender()
{
    if (failedPresent() || !swapChain)
        return false;
    if (frameDrawn)
        return true;
    applyChainKind();
    if (!swapChain)
        return false;
    workOffModels();
    resolveMirror();
    uploadConsoleWords();
    D3D12Texture& back = chainBuffers.buffer(swapChain->currentBackBufferIndex());
    gpu.openCommandList();
    gpu.transition(back, d3d12_state::renderTarget);
    gpu.flushBarriers();
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    gpu.list()->ClearRenderTargetView(gpu.targetHandle(back.targetViewSlot), black, 0, nullptr);
    D3D12Texture& target = scanOutTarget(back);
    if (&target != &back) {
        gpu.transition(target, d3d12_state::renderTarget);
        gpu.flushBarriers();
        gpu.list()->ClearRenderTargetView(gpu.targetHandle(target.targetViewSlot), black, 0, nullptr);
    }
    keepPictureCopy(target);
    frameDrawn = true;
    return true;
}

void D3D12Renderer::Impl::present(const PresentAsk& ask)
{
    if (failedPresent() || !prerender())
        return;
    D3D12Texture& back = chainBuffers.buffer(swapChain->currentBackBufferIndex());
    gpu.transition(back, d3d12_state::present);
    gpu.submit(false);
    noteReadbackFence();
    // The frame's end makes the GPU's clock ready, at every frame until it works.
    if (!gpuClock.working() && gpu.device())
        gpuClock.makeReady(gpu);
    frameDrawn = false;
    newContent = false;
    // No upscaler runs here, so a settle's history is whole again at its first present.
    settleRunning = false;
    settleFrames = 0;

    reflex.markFrameEnd();
    // No settings key marks pictures not begun under Reflex: the renderer options leave it off.
    reflex.notePresent(reflex.phase() != 0 && !ask.paced && !present_.waitForRoom(0.0), false);
    reflex.markPresentStart();
    const bool vsync = settings && settings->yesNo(setting::displayVsync);
    const int32_t interval = present_.chooseInterval(ask, vsync);
    const gfx::Result result = swapChain->present(uint32_t(interval), present_.presentFlags(interval));
    present_.interval = interval;
    present_.roomSignalled = false;
    if (gfx::failed(result)) {
        present_.noteFailure(result, "the present");
        return;
    }
    reflex.markPresentEnd();
    ++present_.presents;
    ++presents;
    gpu.setFrameNumber(presents);
    pipelines.setPresentNumber(presents);
    pipelines.savePipelineList(true);
}

} // namespace qv
