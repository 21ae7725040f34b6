#pragma once
// The targets the model pass keeps at a size of its own (the screen's depth, the light's
// textures), remade only when that size or their unordered access changes, and the
// rectangle a full-screen step over the screen's depth draws in.

#include "render/d3d12/device/d3d12_device_door.h"

#include <array>
#include <cstdint>

namespace qv {

class D3D12Gpu;

struct D3D12KeptTarget {
    D3D12Texture texture;
    uint32_t width = 0;
    uint32_t height = 0;
    bool unordered = false;
};

// True when the kept target has (or now has) that size and unordered access; its format is
// not compared. A refused texture leaves the kept target empty.
[[nodiscard]] bool ensureTarget(D3D12Gpu& gpu, uint32_t width, uint32_t height, DXGI_FORMAT format,
                                D3D12KeptTarget& kept, bool unordered, const float* clearColour);

// The frame's scissor (left, top, right, bottom) made relative to the viewport's origin and
// held inside the viewport, the upper bound winning.
D3D12_RECT screenDepthScissor(const std::array<int32_t, 4>& scissor, const std::array<float, 4>& viewport);

} // namespace qv
