#pragma once
// The upscaler's carry passes: each one full-screen triangle through the draw state, with
// the Upscale block at b1. Setting a pass up, raising the world's mark into a stencil,
// drawing the mark from a stencil, and the upscale between two pictures.

#include "render/d3d12/carry/d3d12_world_carry.h"
#include "render/d3d12/pipelines/d3d12_pipelines_door.h"

#include <cstdint>
#include <string>

namespace qv {

class D3D12Gpu;
struct D3D12DrawState;

// Depth and stencil off, as the carry and side passes draw.
D3D12_DEPTH_STENCIL_DESC depthAndStencilOff();

// Target 0 the colour (or none), the depth-stencil target, the viewport of the colour
// (else of the depth), the scissor, the record's raster and blend, the two programs,
// every texture slot empty and the block at b1.
void prepareFullScreenPass(D3D12Gpu& gpu, D3D12DrawState& state, const FixedState& fixed, const D3D12Program* vertex,
                           const D3D12Program* pixel, D3D12Texture* colour, D3D12Texture* depth,
                           const D3D12_RECT& scissor, const UpscaleBlock& block);

class UpscaleSet {
public:
    // The texture slot the set's passes and the guides' passes read their colour at (t84).
    static constexpr uint32_t kColourSlot = 84;
    enum Program : size_t {
        vsUpscale,
        psWorldBit,
        psUpscale,
        psLayerMs,
        psLayerOne,
        psRaiseMs,
        psRaiseOne,
        psColourMs,
        psPlace,
        psProbe,
    };

    UpscaleSet() : programs_(D3D12FixedPrograms::upscaleEntries()) {}

    // Makes the ten programs on the first call; false with the first failure after.
    [[nodiscard]] bool makePrograms(const D3D12CompileSetup& setup, bool dxil, D3D12Programs& programs, ProgramLog& log,
                                    std::string* reason);
    const D3D12Program* program(Program p) const { return programs_.program(p); }

    // The full-screen pass with vsUpscale.
    void preparePass(D3D12Gpu& gpu, D3D12DrawState& state, const FixedState& fixed, D3D12Texture* colour,
                     D3D12Texture* depth, const D3D12_RECT& scissor, const D3D12Program* pixel,
                     const UpscaleBlock& block);
    // Clears the plane's stencil over the rectangle and sets it to 1 where the bit picture
    // holds the bit; nothing for an empty rectangle.
    void raiseBit(D3D12Gpu& gpu, D3D12DrawState& state, const FixedState& fixed, D3D12Texture& plane,
                  const D3D12_RECT& scissor, D3D12Texture& bit, const int32_t sourceRect[4]);
    // Clears the colour target and writes 1 exactly where the plane's stencil holds 1.
    void drawBit(D3D12Gpu& gpu, D3D12DrawState& state, const FixedState& fixed, D3D12Texture& plane,
                 D3D12Texture& colour, const D3D12_RECT& rect);
    // The source into the target: exact loads between equal sizes, bilinear otherwise,
    // converted by the mode (0 none, 1 display to light, 2 light to display).
    void upscale(D3D12Gpu& gpu, D3D12DrawState& state, const FixedState& fixed, D3D12Texture& source,
                 D3D12Texture& target, const D3D12_RECT& scissor, const int32_t sourceRect[4], float conversion);

    // The source sampled at t84 into the target through psUpscale with the block; false
    // when the draw state would not commit the draw (it is not counted here).
    [[nodiscard]] bool drawTexture(D3D12Gpu& gpu, D3D12DrawState& state, const FixedState& fixed, D3D12Texture& source,
                                   D3D12Texture& target, const D3D12_RECT& scissor, const UpscaleBlock& block);

    uint64_t failedDraws = 0; // carry draws the draw state would not commit

private:
    void drawPass(D3D12DrawState& state);

    D3D12FixedPrograms programs_;
};

} // namespace qv
