#pragma once
#include <cstdint>
#include <vector>

namespace qv {

struct TerrainSet;
struct TileBuildParams;
struct TileGround;
struct AlignRule;

// What one quad of a kind draws from: its region and the first align rule of each axis
// that holds the region (none when no rule does).
struct QuadTexture {
    uint32_t region = 0;
    const AlignRule* alongU = nullptr;
    const AlignRule* alongV = nullptr;
};

// The tile set's atlas: every distinct region of the kinds' quads, packed on shelves and
// decoded with its gutter into the colour, mask and palette-entry planes, then bled. `quads`
// gets, kind by kind, what each quad draws from. False with the ground's error when a
// region is wider than the atlas.
[[nodiscard]] bool buildTileAtlas(const TerrainSet& set, const TileBuildParams& params, TileGround& ground,
                                  std::vector<std::vector<QuadTexture>>& quads);

} // namespace qv
