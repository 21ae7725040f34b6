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
#include <string>

namespace qv {

class PresentWindow;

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
    // The chain of the kind over the surface window, attached to the present state; false
    // (logged) when it cannot be made. Its buffer is taken by takeBuffer.
    [[nodiscard]] bool make(int32_t kind, plat::gfx::DxgiFactory& factory, plat::gfx::D3d11Device& device,
                            PresentWindow& surface);
    // The chain made together with the device.
    void adopt(plat::gfx::Ref<plat::gfx::DxgiSwapChain> chain) { chain_ = std::move(chain); }
    // The back buffer's target view and read-back copy, its size read; false with the reason
    // when the buffer or its view cannot be had (the copy is optional).
    [[nodiscard]] bool takeBuffer(plat::gfx::D3d11Device& device, std::string* error);
    // The views and copies let go; the size stays the last one taken.
    void releaseBuffer();
    // The buffers resized to the size, in the flags of the chain's kind (logged on failure);
    // the buffer is let go first and must be taken again.
    void resize(uint32_t width, uint32_t height);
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

    plat::gfx::DxgiSwapChain* swapChain() const { return chain_.get(); }
    explicit operator bool() const { return bool(chain_); }
    D3D11BackBuffer& buffer() { return buffer_; }
    const D3D11BackBuffer& buffer() const { return buffer_; }
    PresentState& state() { return state_; }
    const PresentState& state() const { return state_; }
    bool paced() const { return state_.mode == PresentState::kPaced; }
    bool failed() const { return state_.failureName != nullptr; }
    bool sizeDiffers(uint32_t width, uint32_t height) const
    {
        return width != buffer_.width || height != buffer_.height;
    }

private:
    plat::gfx::Ref<plat::gfx::DxgiSwapChain> chain_;
    D3D11BackBuffer buffer_;
    PresentState state_;
};

} // namespace qv
