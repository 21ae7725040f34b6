#pragma once
// The offscreen output the scan-out draws into when the host shows the picture itself: a
// target the host's interface reads, and a staging copy of it for read-backs.

#include "platform/gfx/d3d11_context.h"
#include "platform/gfx/d3d11_device.h"

#include <cstdint>

namespace qv {

class D3D11OffscreenOutput {
public:
    // The output at the size, kept when it has that size already; false when the device
    // gives no target. A refused staging copy only leaves the picture unreadable.
    [[nodiscard]] bool makeOutputTarget(plat::gfx::D3d11Device* device, uint32_t width, uint32_t height);
    void release();
    // The composed picture copied for a read-back; nothing without a copy.
    void takeCopy(plat::gfx::D3d11Context& context);

    // The target the scan-out draws into, the view the host reads and the read-back copy;
    // null until made.
    plat::gfx::D3d11RenderTargetView* target() const { return target_.get(); }
    plat::gfx::D3d11ShaderResourceView* read() const { return read_.get(); }
    plat::gfx::D3d11Texture2D* copy() const { return copy_.get(); }
    // The size made; 0 while there is none.
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }

private:
    plat::gfx::Ref<plat::gfx::D3d11Texture2D> texture_;
    plat::gfx::Ref<plat::gfx::D3d11RenderTargetView> target_;
    plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView> read_;
    plat::gfx::Ref<plat::gfx::D3d11Texture2D> copy_;
    uint32_t width_ = 0, height_ = 0;
};

} // namespace qv
