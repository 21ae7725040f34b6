#pragma once
// The closed set of blend, depth-stencil and rasterizer descriptions the console's picture
// is drawn with, and the two clamp samplers: the console's semi-transparency equations,
// the same equations weighted by the source's alpha, and a depth-stencil family that keeps
// the console's mask bit in the stencil plane. Filled once when the device is made and
// only read afterwards.

#include "platform/gfx/d3d12_api.h"

#include <array>
#include <cstdint>

namespace qv {

class D3D12Gpu;

struct D3D12FixedStates {
    D3D12_BLEND_DESC opaqueBlend{};
    D3D12_BLEND_DESC noColourBlend{};
    D3D12_BLEND_DESC premultipliedBlend{};
    // By the draw's semi-transparency mode: 0 opaque, 1 to 4 the console's equations.
    std::array<D3D12_BLEND_DESC, 5> consoleBlend{};
    std::array<D3D12_BLEND_DESC, 5> alphaWeightedBlend{};
    // The console's depth-stencil table, at 3 g + k, plus 6 for a pass that checks the mask:
    // g the mask bit it sets (its stencil reference), k its depth (0 off, 1 test and write,
    // 2 test only).
    std::array<D3D12_DEPTH_STENCIL_DESC, 12> maskDepth{};
    D3D12_DEPTH_STENCIL_DESC noDepth{};
    D3D12_RASTERIZER_DESC solidRaster{};
    D3D12_RASTERIZER_DESC cullBackRaster{};
    uint32_t pointClampSampler = 0; // slots of the device layer's sampler heap
    uint32_t linearClampSampler = 0;
};

// The plain 2D look a pass puts the draw state back to: solid rasterising, the console's
// opaque blend and the linear clamp sampler.
struct FixedState {
    D3D12_RASTERIZER_DESC raster{};
    D3D12_BLEND_DESC blend{};
    uint32_t sampler = 0;
};
static_assert(sizeof(FixedState) == 376);

// The table's entry of a pass: its mask bit set, its depth and whether it checks the mask.
constexpr size_t maskDepthIndex(uint32_t set, uint32_t depth, bool check)
{
    return 3 * size_t(set) + depth + (check ? 6 : 0);
}

// Fills the descriptions and makes the two samplers in the layer's sampler heap.
void createFixedStates(D3D12Gpu& gpu, D3D12FixedStates& states);
FixedState copyFixedState(const D3D12FixedStates& states);

} // namespace qv
