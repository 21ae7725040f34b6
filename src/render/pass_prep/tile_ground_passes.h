#pragma once
// What both Direct3D backends draw the modern ground (the tile set) with: the tile sampler's
// filter class, anisotropy and largest level, the one to three passes over the frame's
// chunks (a depth pre-pass when the fog wants one, the colour pass, the mask-bit pass), and
// the live palette's texture shape.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv {

struct TileGround;

// The live palette's texture: 16 texels a row, a palette word a texel (red, green and blue
// ratios and a mask value, four floats), so that a row holds 256 bytes of the palette.
constexpr uint32_t kLivePaletteWidth = 16;
constexpr uint32_t kLivePaletteRowBytes = kLivePaletteWidth * 4 * sizeof(float);

// The rows the live palette of these floats fills; a part row at its end is not held.
constexpr uint32_t livePaletteRows(size_t floats)
{
    return uint32_t(floats * sizeof(float) / kLivePaletteRowBytes);
}

// The side of the tile set's smallest region in atlas texels, 0 without regions: the tile
// sampler's lower levels keep one texel a tile at least.
uint32_t smallestTileSide(const TileGround& tiles);

struct TileSamplerChoice {
    uint32_t filterClass = 0; // 0 point, 1 trilinear, 2 anisotropic
    uint32_t anisotropy = 1;
    uint32_t largestLevel = 0;
    bool operator==(const TileSamplerChoice&) const = default;
};

// The anisotropy setting held to 1 to 16; with mip levels, trilinear below 2 and anisotropic
// from 2 on, the largest level floor(log2(side)) of the atlas's texture side times its scale.
TileSamplerChoice tileSamplerChoice(uint32_t anisotropySetting, bool mipLevels, uint32_t side);

// One pass over the chunks: its program (0 the colour, 1 the mask bit), its depth variant
// (0 off, 1 test and write, 2 equal without writes), its blend (0 opaque, 1 alpha, 2 no
// colour) and its stencil reference.
struct TileGroundPass {
    uint32_t program = 0;
    uint32_t depthVariant = 0;
    uint32_t blendVariant = 0;
    int32_t stencil = 0;
    bool operator==(const TileGroundPass&) const = default;
};

// fogPrePass: the fog block asks for a depth pre-pass; depth: the frame lays depth and marks
// the ground's pixels; fogBlend: the fog block blends; marksView: the frame's view already
// marks its pixels (stencil 1). With colourMarks the colour pass lays the mark itself in
// place of a mark pass of its own over the chunks again: the pixels its tiles pass the depth
// test at are those where the nearest tile is seen (a farther tile's pixel that a nearer one
// covers later is marked by the nearer one too), the very pixels the mark pass marks.
std::vector<TileGroundPass> tileGroundPasses(bool fogPrePass, bool depth, bool fogBlend, bool marksView,
                                             bool colourMarks = false);

} // namespace qv
