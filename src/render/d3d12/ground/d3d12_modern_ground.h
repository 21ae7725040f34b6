#pragma once
// What the modern ground's pass keeps between frames on this backend: the tile sampler and
// what it was made for, the tile vertices' input layout, and the last frame's counts the main
// report prints.

#include "render/pass_prep/tile_ground_passes.h"

#include <cstdint>

namespace qv {

struct D3D12ModernGround {
    uint32_t sampler = 0; // the tile sampler's id, 0 before the first
    TileSamplerChoice samplerMadeFor;
    uint32_t inputLayout = 0;
    // The last frame's chunks, their triangles and the chunks of the mask-bit pass; frames
    // drawn; the frame's mark that the ground laid its depth down.
    uint32_t chunks = 0;
    uint32_t triangles = 0;
    uint32_t maskChunks = 0;
    uint64_t frames = 0;
    bool depthLaid = false;
};

} // namespace qv
