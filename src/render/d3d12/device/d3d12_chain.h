#pragma once
// The swap chain the renderer presents through: made in the kind asked (paced or blocking)
// over the surface window with its buffers, remade when the kind asked changes, resized to
// the window, presented, and the counts and lines the reports give of it.

#include "platform/gfx/dxgi_swap_chain12.h"
#include "render/d3d12/device/d3d12_chain_buffers.h"
#include "render/present/present_state.h"

#include <cstdint>
#include <string>

namespace qv {

namespace plat {
class Window;
}

namespace plat::gfx {
class DxgiFactory;
}

class D3D12Gpu;
class GpuTiming;
class PresentTimings;
class PresentWindow;

class D3D12Chain {
public:
    explicit D3D12Chain(D3D12Gpu& gpu) : gpu_(gpu) {}

    // The chain of the kind asked over the surface window, its buffers taken; false with the
    // reason when it cannot be had.
    [[nodiscard]] bool make(plat::gfx::DxgiFactory* factory, PresentWindow& surface, std::string* error);
    // The kind the chain is remade in at the next frame's end: PresentState::kPaced, else blocking.
    void askKind(int32_t kind) { askedKind_ = kind == PresentState::kPaced ? PresentState::kPaced : 0; }
    // Remakes the chain when the kind asked differs from the one in force; when the asked one
    // cannot be made, the kind it had is made again and asked from then on. True when the
    // old chain's buffers were let go.
    bool remake(plat::gfx::DxgiFactory* factory, PresentWindow& surface);
    // Resizes the buffers to the window's size when it differs (counted as a resize, made or
    // not); true when it differed.
    bool resize(uint32_t width, uint32_t height);
    // The buffers let go after the GPU has finished with them; then, for drop, the chain too.
    void releaseBuffers() { buffers_.release(gpu_); }
    void drop();

    // The host window's refresh, and the failure of the last start forgotten.
    void readRefresh(const plat::Window& window) { state_.readRefresh(window); }
    void forgetFailure();
    // Where the device layer records a lost device and its stalls.
    PresentState* failureRecord() { return &state_; }

    // Waits for the chain's room, up to the time; true at once without a chain.
    bool waitForRoom(double ms);
    // Presents the buffer on top (counted when it succeeds) and returns the chain's result.
    plat::gfx::Result present(const PresentAsk& ask, bool vsync);
    // The presents queued and not yet shown, -1 when the chain cannot tell.
    int32_t queued() const;
    PresentStats stats(const GpuTiming& timing, const PresentTimings& timings) const;

    plat::gfx::DxgiSwapChain12* swapChain() const { return chain_.get(); }
    D3D12Texture& backBuffer() { return buffers_.buffer(chain_->currentBackBufferIndex()); }
    const D3D12ChainBuffers& buffers() const { return buffers_; }
    const PresentState& state() const { return state_; }
    bool paced() const { return chain_ && state_.mode == PresentState::kPaced; }
    bool failed() const { return state_.failureName != nullptr; }
    uint64_t presents() const { return presents_; }
    uint64_t resizes() const { return resizes_; }

    // The report's lines: the window's size with the display's refresh and the last present's
    // refreshes; the presents' account; the size line of the device layer's report.
    std::string windowText() const;
    std::string presentLine() const;
    std::string sizeText() const;

private:
    D3D12Gpu& gpu_;
    plat::gfx::Ref<plat::gfx::DxgiSwapChain12> chain_;
    PresentState state_;
    D3D12ChainBuffers buffers_;
    int32_t askedKind_ = 0;
    uint64_t presents_ = 0;
    uint64_t resizes_ = 0;

    [[nodiscard]] bool makeOfKind(plat::gfx::DxgiFactory* factory, PresentWindow& surface, int32_t kind,
                                  std::string* error);
    // One attempt at the chain of the kind while it is made again: on failure the chain is
    // let go and, when told, the reason logged as "[d3d12] ...".
    bool tryMakeSwapChain(plat::gfx::DxgiFactory* factory, PresentWindow& surface, int32_t kind, bool logFailure);
};

} // namespace qv
