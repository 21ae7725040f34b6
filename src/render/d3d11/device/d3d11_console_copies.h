#pragma once
// Copies of the mirror's pixels for batches that read what the console drew: the rectangle
// a feedback sprite samples (kept for the frame it was copied in), and the staging texture
// a copy redrawn at the internal scale is read from (grown to the largest copy seen).

#include "platform/gfx/d3d11_context.h"
#include "platform/gfx/d3d11_device.h"
#include "render/display/frame_ledger.h"

#include <cstdint>

namespace qv {

class D3D11ConsoleCopies {
public:
    // The rectangle's copy when it was copied in this frame; null otherwise.
    plat::gfx::D3d11ShaderResourceView* keptRegion(const LedgerRect& rect, uint64_t frame) const;
    // The region copy at the size, made again at another one; false, with none kept, when
    // the device refuses it.
    [[nodiscard]] bool fitRegion(plat::gfx::D3d11Device& device, uint32_t width, uint32_t height);
    // The box of the mirror copied into the region copy, kept as the rectangle's for the frame.
    plat::gfx::D3d11ShaderResourceView* copyRegion(plat::gfx::D3d11Context& context, plat::gfx::D3d11Texture2D& mirror,
                                                   const plat::gfx::Box& box, const LedgerRect& rect, uint64_t frame);
    uint32_t regionWidth() const { return regionWidth_; }
    uint32_t regionHeight() const { return regionHeight_; }

    // The replay's staging texture at least of the size, grown to hold the larger of it and
    // what it held; false, with none kept, when the device refuses it.
    [[nodiscard]] bool growReplay(plat::gfx::D3d11Device& device, uint32_t width, uint32_t height);
    // The box of the mirror copied into the staging texture at (x, y).
    void copyToReplay(plat::gfx::D3d11Context& context, plat::gfx::D3d11Texture2D& mirror, uint32_t x, uint32_t y,
                      const plat::gfx::Box& box);
    plat::gfx::D3d11ShaderResourceView* replayView() const { return replayView_.get(); }
    uint32_t replayWidth() const { return replayWidth_; }
    uint32_t replayHeight() const { return replayHeight_; }

private:
    plat::gfx::Ref<plat::gfx::D3d11Texture2D> region_;
    plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView> regionView_;
    uint32_t regionWidth_ = 0, regionHeight_ = 0;
    uint64_t regionFrame_ = 0;
    LedgerRect regionRect_{};
    plat::gfx::Ref<plat::gfx::D3d11Texture2D> replay_;
    plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView> replayView_;
    uint32_t replayWidth_ = 0, replayHeight_ = 0;
};

} // namespace qv
