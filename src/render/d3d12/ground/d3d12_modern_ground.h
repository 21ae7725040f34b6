#pragma once
// What the modern ground's pass keeps between frames on this backend: the tile sampler and
// what it was made for, the tile vertices' input layout, the live palette's texture with the
// palette generation it holds, and the last frame's counts the main report prints.

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/pass_prep/tile_ground_passes.h"

#include <cstdint>
#include <vector>

namespace qv {

class D3D12Gpu;

struct D3D12ModernGround {
    uint32_t sampler = 0; // the tile sampler's id, 0 before the first
    TileSamplerChoice samplerMadeFor;
    uint32_t inputLayout = 0;
    // The live palette (t55): 16 texels a row, one row for every 256 bytes (64 floats) of
    // the stage's palette, red, green and blue ratios and a mask value a texel.
    D3D12Texture live;
    uint32_t liveRows = 0;
    uint64_t liveGeneration = UINT64_MAX;
    // The last frame's chunks, their triangles and the chunks of the mask-bit pass; frames
    // drawn; the frame's mark that the ground laid its depth down.
    uint32_t chunks = 0;
    uint32_t triangles = 0;
    uint32_t maskChunks = 0;
    uint64_t frames = 0;
    bool depthLaid = false;

    // The live palette's texture holds the stage's palette of the generation: made again when
    // its row count changes, written in place otherwise. False when there is no palette to
    // hold (under 256 bytes) or the device refuses the texture.
    [[nodiscard]] bool holdLivePalette(D3D12Gpu& gpu, const std::vector<float>& palette, uint64_t generation);
};

} // namespace qv
