#pragma once
// The swap chain the Direct3D 11 renderer presents through and its back buffer: made in the
// kind asked over the surface window, adopted when the device is made with it, its buffer's
// target view and read-back copies taken, resized to the window and dropped.

#include "platform/gfx/d3d11_context.h"
#include "platform/gfx/d3d11_device.h"
#include "platform/gfx/dxgi_adapter.h"
#include "platform/gfx/dxgi_swap_chain.h"
#include "render/present/present_state.h"

#include <cstdint>
#include <functional>
#include <string>

namespace qv {

class GpuTiming;
class PresentTimings;
class PresentWindow;
struct FramesInFlight;

// The back buffer's target view, its read-back copy, the copy of the picture with the
// host's interface, and its size.
struct D3D11BackBuffer {
    plat::gfx::Ref<plat::gfx::D3d11RenderTargetView> view;
    plat::gfx::Ref<plat::gfx::D3d11Texture2D> copy;
    plat::gfx::Ref<plat::gfx::D3d11Texture2D> hostUiCopy;
    uint32_t width = 0;
    uint32_t height = 0;
};

class D3D11Chain {
public:
    // The kind of chain the settings ask for: made in it with the device, or again by remake.
    void askKind(int32_t kind) { state_.askedMode = kind; }
    // The description of the chain made with the device, of the kind asked (paced chains use
    // no interval above 1).
    plat::gfx::DxgiSwapChainDesc deviceChainDesc(plat::gfx::DxgiFactory& factory);
    // The chain of the kind over the surface window, attached to the present state; false
    // (logged) when it cannot be made. Its buffer is taken by takeBuffer.
    [[nodiscard]] bool make(int32_t kind, plat::gfx::DxgiFactory& factory, plat::gfx::D3d11Device& device,
                            PresentWindow& surface);
    // The chain made together with the device (none while the device is made again).
    void adopt(plat::gfx::Ref<plat::gfx::DxgiSwapChain> chain) { chain_ = std::move(chain); }
    // The adopted chain attached to the present state (logged when its room cannot pace it),
    // with the device's reason for a removal.
    void attachAdopted(std::function<plat::gfx::Result()> removedReason);
    // The back buffer's target view and read-back copy, its size read; false with the reason
    // when the buffer or its view cannot be had (the copy is optional).
    [[nodiscard]] bool takeBuffer(plat::gfx::D3d11Device& device, std::string* error);
    // The views and copies let go; the size stays the last one taken.
    void releaseBuffer();
    // The buffers resized to the size, in the flags of the chain's kind (logged on failure);
    // the buffer is let go first and must be taken again.
    void resize(uint32_t width, uint32_t height);
    // Whether the kind asked differs from the chain's, and the chain made again in it (its
    // buffer taken) or, when it cannot be, in the kind it had: the context's targets unbound,
    // the buffer and chain let go first. Logged when the device gives no factory.
    bool remakeDue() const { return state_.askedMode != state_.mode; }
    void remake(plat::gfx::D3d11Device& device, plat::gfx::D3d11Context& context, PresentWindow& surface);
    // The back buffer's picture copied into its read-back copy; nothing without either.
    void copyPicture(plat::gfx::D3d11Context& context);
    // The back buffer, with the host's interface drawn over it, copied into the copy kept for
    // it (made like the read-back copy on first need); false without a read-back copy or
    // when that copy cannot be made.
    [[nodiscard]] bool copyHostUi(plat::gfx::D3d11Device& device, plat::gfx::D3d11Context& context);
    // The buffer let go, the chain detached from the present state and let go.
    void drop();

    // Waits for the chain's room, up to the time; true at once without a chain.
    bool waitForRoom(double ms) { return chain_ ? state_.waitForRoom(ms) : true; }
    // Presents the buffer on top, the result checked into the present state.
    void present(const PresentAsk& ask, bool vsync)
    {
        static_cast<void>(state_.checkPresentResult(*chain_, ask, vsync));
    }
    // A present counted, whose number (from 0) is answered; presents() counts them.
    uint64_t countPresent() { return presents_++; }
    uint64_t presents() const { return presents_; }
    // A wait the present state names as the stall of a frame.
    void noteStall(const std::string& what) { state_.noteStall(what); }
    // The monitor's refresh read from the window the chain's surface follows.
    void readRefresh(const plat::Window& window) { state_.readRefresh(window); }

    // The report's words: the refresh, the presents' line, the frames-in-flight lines with the
    // gate's counts, and the interval of the last present; the stats the host reads.
    std::string refreshLine() const;
    std::string presentLine() const;
    std::string framesInFlightLines(const FramesInFlight& gate) const;
    int32_t lastInterval() const { return state_.interval; }
    PresentStats stats(const GpuTiming& timing, const PresentTimings& timings) const;

    plat::gfx::DxgiSwapChain* swapChain() const { return chain_.get(); }
    explicit operator bool() const { return bool(chain_); }
    const D3D11BackBuffer& buffer() const { return buffer_; }
    const PresentState& state() const { return state_; }
    bool paced() const { return state_.mode == PresentState::kPaced; }
    bool failed() const { return state_.failureName != nullptr; }
    bool waitable() const { return state_.waitable != nullptr; }
    bool sizeDiffers(uint32_t width, uint32_t height) const
    {
        return width != buffer_.width || height != buffer_.height;
    }

private:
    plat::gfx::Ref<plat::gfx::DxgiSwapChain> chain_;
    D3D11BackBuffer buffer_;
    PresentState state_;
    uint64_t presents_ = 0;
};

} // namespace qv
