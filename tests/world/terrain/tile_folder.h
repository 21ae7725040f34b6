#pragma once
// A small tile ground folder and tile pack pictures written for the tile set's tests.

#include "world/terrain/tile_ground.h"

#include <cstdint>
#include <string>

namespace qv::test {

// Writes terrain.txt, pages.bin, palettes.bin, map.u16, kinds.bin and align.txt into
// `folder` (made when missing): a map of 8 x 4 cells of 64 units at origin (-3, 2), weld
// units 2, one page (5, 1) whose texel (u, v) holds index (u + v) mod 16, and two palette
// rows: row 0 grey (entry i the word i x 0x0421) with 0 transparent and 15 the word 0x8000;
// row 1 red. Its kinds, each about its cell's centre:
//   1 flat at height 0 over texels u 0-15, v 0-15 of palette row 0,
//   2 flat at height 1 over the same texels of palette row 1,
//   3 flat at height 0 in two quads split at x = 0, over texels u 16-23, corners coloured,
//   4 flat at height 0 over texels u 32-47, which align.txt moves (u 40 to 44),
//   5 flat at height 20 over kind 1's texels.
// The map (one word 0x0201, one 9 past the kinds and one 0):
//   1 1 2 1 3 1 1 5
//   1 4 1 1 1 9 1 1
//   1 1 3 1 2 1 0 1
//   1 1 1 4 1 1 1 1
void writeTileFolder(const std::string& folder, int32_t edgeRepeat);

// The build settings the tests give the folder: an atlas of 64 texels with gutters of 2,
// chunks of 4 cells and a ring of 2, welded.
TileBuildParams tileFolderParams();

// A PNG picture of one colour (red in the low byte, opaque), for a tile pack's images.
std::string plainPicture(uint32_t width, uint32_t height, uint32_t rgb);

} // namespace qv::test
