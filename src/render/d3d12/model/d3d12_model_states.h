#pragma once
// The model pass's fixed-function presets: nine rasterizer descriptions (in pairs, the
// second for a mirrored transform), six depth-stencil descriptions for a reversed depth
// (nearer is greater, targets clear to 0), eleven blend descriptions, and the twelve
// samplers the model programs read. Made once by the pass and only read after.

#include "platform/gfx/d3d12_api.h"

#include <array>
#include <cstdint>

namespace qv {

class D3D12Gpu;

// The full-screen draws name their depth-stencil description, a record of 52 bytes.
static_assert(sizeof(D3D12_DEPTH_STENCIL_DESC) == 52);

struct ModelStatePresets {
    D3D12_RASTERIZER_DESC oneSided{};
    D3D12_RASTERIZER_DESC oneSidedMirrored{};
    D3D12_RASTERIZER_DESC twoSided{};
    D3D12_RASTERIZER_DESC twoSidedMirrored{};
    D3D12_RASTERIZER_DESC backFaces{};
    D3D12_RASTERIZER_DESC backFacesMirrored{};
    D3D12_RASTERIZER_DESC wire{};
    D3D12_RASTERIZER_DESC wireMirrored{};
    D3D12_RASTERIZER_DESC biased{};

    D3D12_DEPTH_STENCIL_DESC lay{};
    D3D12_DEPTH_STENCIL_DESC test{};
    D3D12_DEPTH_STENCIL_DESC always{};
    D3D12_DEPTH_STENCIL_DESC less{};
    D3D12_DEPTH_STENCIL_DESC off{};
    D3D12_DEPTH_STENCIL_DESC over{};

    D3D12_BLEND_DESC opaque{};
    D3D12_BLEND_DESC transmission{};
    D3D12_BLEND_DESC factorMix{};
    D3D12_BLEND_DESC alphaOverColour{};
    D3D12_BLEND_DESC alphaOver{};
    D3D12_BLEND_DESC additiveColour{};
    D3D12_BLEND_DESC additive{};
    D3D12_BLEND_DESC premultipliedOver{};
    D3D12_BLEND_DESC premultipliedOverColour{};
    D3D12_BLEND_DESC reverseSubtract{};
    D3D12_BLEND_DESC colourReplace{};

    // Slots of the device layer's sampler heap. The material samplers run through the
    // address pairs (wrap, clamp, mirror) for U, each with (wrap, clamp, mirror) for V.
    std::array<uint32_t, 9> materialSamplers{};
    uint32_t linearClampMips = 0;
    uint32_t linearClampNoMips = 0;
    uint32_t shadowCompare = 0;
};

// A blend description whose render target 0 blends colour with the factors and operation
// given and keeps the destination's alpha; targets 1 to 7 keep the defaults.
D3D12_BLEND_DESC blendPreset(D3D12_BLEND source, D3D12_BLEND destination, D3D12_BLEND_OP operation, uint8_t writeMask);

// Writes the descriptions and makes the samplers in order; false as soon as the sampler
// heap has no slot left.
[[nodiscard]] bool makeStatePresets(D3D12Gpu& gpu, ModelStatePresets& presets);

} // namespace qv
