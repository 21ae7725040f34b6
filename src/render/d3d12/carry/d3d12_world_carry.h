#pragma once
// The world's own set of targets, drawn at the render scale when the upscaler is on or
// the modern world is drawn in linear light, then carried into the picture's targets;
// and the 64-byte Upscale block the carry programs read at b1.

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/display/display_map.h"

#include <array>
#include <cstdint>
#include <string>

namespace qv {

class D3D12Gpu;
class UpscaleSet;
struct D3D12DrawState;
struct FixedState;

// Four float4: source and destination (width, height, 1/width, 1/height), the mode
// (x same size, w the conversion) and the clamp rectangle (x0, y0, last x, last y).
struct UpscaleBlock {
    std::array<float, 4> source{};
    std::array<float, 4> destination{};
    std::array<float, 4> mode{};
    std::array<float, 4> clamp{};
};
static_assert(sizeof(UpscaleBlock) == 64);

// The block from a source texture, a destination texture and a rectangle {x0, y0, x1, y1};
// the mode zero.
UpscaleBlock upscaleBlock(const D3D12Texture& source, const D3D12Texture& destination, const int32_t rect[4]);

// What the world's resolve needs of the frame: whether it draws a picture of its own held
// in a slot, the slot being drawn, and the maps of the console's rectangle onto the
// world's set and onto the picture.
struct WorldResolveAsk {
    bool ownPicture = false;
    bool slotHeld = false;
    int32_t slot = 0;
    DisplayMap worldMap;
    DisplayMap pictureMap;
};

struct WorldCarry {
    D3D12Texture colour;
    D3D12Texture msaaColour; // only above one sample
    D3D12Texture layer;
    D3D12Texture worldBit;
    D3D12Texture depth;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t samples = 1;
    DXGI_FORMAT depthViewFormat = DXGI_FORMAT_UNKNOWN;
    DXGI_FORMAT colourFormat = DXGI_FORMAT_UNKNOWN;
    uint64_t drawsRefused = 0;
    uint64_t coloursBySample = 0;
    uint64_t carries = 0;

    // Makes the set again when anything asked differs from what it was made with, and
    // clears it; false (the set released, the error set when wanted) on a refusal.
    [[nodiscard]] bool ensureTargets(D3D12Gpu& gpu, uint32_t width, uint32_t height, uint32_t samples,
                                     DXGI_FORMAT colourFormat, DXGI_FORMAT typelessDepth, DXGI_FORMAT depthView,
                                     DXGI_FORMAT depthShaderView, std::string* error);
    // One carry of the source into the whole target through the set-up's upscaling pass:
    // the mode (0, first, second, value), the source clamped to its own edges. A draw the
    // state would not commit is counted in drawsRefused.
    void carryTexture(D3D12Gpu& gpu, D3D12DrawState& state, UpscaleSet& setUp, const FixedState& fixed,
                      D3D12Texture& source, D3D12Texture& target, int32_t first, int32_t second, float value);
    // Releases the set; the next ask always makes it again.
    void releaseTargets();
    // The colour (when asked) to opaque black, the layer to opaque black and the depth to
    // the value, with the stencil to 0 when asked.
    void clearTargets(D3D12Gpu& gpu, float depthValue, bool colourToo, bool stencilToo);
};

// The bytes of the world's set as made: n samples of layer, world bit and depth (10 n bytes
// a pixel), the single-sample colour (4, or 8 in half floats) and, from two samples on, the
// multi-sampled colour (4 n, or 8 n in half floats); 0 while the set is not made.
uint64_t worldTargetBytes(const WorldCarry& carry);

} // namespace qv
