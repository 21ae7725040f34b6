#pragma once
// The layer the recreated HUD's shapes are drawn into before it goes over the picture: two
// RGBA8 targets, paint and light, at the size the HUD's packed areas need, with the best
// sample count the device has (read sample by sample by the composite), made again only when
// the size or the count changes.

#include "render/d3d12/device/d3d12_device_door.h"

#include <cstdint>

namespace qv {

class D3D12Gpu;

class HudShapeLayer {
public:
    explicit HudShapeLayer(D3D12Gpu& gpu) : gpu_(gpu) {}

    // The asked count lowered to 8, 4, 2 or 1, then halved while the device cannot
    // multisample RGBA8 at it. False, with no targets, when a pair cannot be made.
    [[nodiscard]] bool ensureTargets(uint32_t width, uint32_t height, uint32_t samples);

    // 8 and above to 8, 4 to 7 to 4, 2 and 3 to 2, else 1.
    static uint32_t lowered(uint32_t samples);

    D3D12Texture& paint() { return paint_; }
    D3D12Texture& light() { return light_; }
    uint32_t samples() const { return samples_; }
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    uint32_t asked() const { return asked_; }
    uint64_t queries() const { return queries_; }

private:
    bool supports(uint32_t samples);

    D3D12Gpu& gpu_;
    D3D12Texture paint_;
    D3D12Texture light_;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    uint32_t samples_ = 0;
    uint32_t asked_ = 0;
    uint64_t queries_ = 0;
};

} // namespace qv
