#pragma once
// The ground's patch mesh: a grid of 2^n x 2^n quads over the unit square with a skirt
// hanging from each of its four edges, as both Direct3D backends draw their patches.

#include <cstdint>
#include <vector>

namespace qv {

// The grid's lines along either side (in quads, 0 to 2^level) a patch keeps when each of its
// quads is 2^-nodeShift of the heights' node spacing and its first corner sits on an even
// node across and down. The patch programs give a corner the height of its nearest node
// (halfway, the even one), so the quads between two lines kept take one node's height along
// that axis: each cell between kept lines lies in one plane, as its quads did. With a
// nodeShift of 0 (quads a node or more across) every line is kept.
std::vector<uint32_t> patchLines(uint32_t level, uint32_t nodeShift);

// Vertices of three floats (u, v, and 0 on the grid or a skirt vertex's side plus 1: 1 the
// side at v 0, 2 at v 1, 3 at u 0, 4 at u 1) and six indices a cell, over the lines
// patchLines keeps. Every triangle turns one way about the side it faces: the grid's up, each
// skirt's away from the square. The grid's indices come first, then each side's skirt's in
// turn; the result is the grid's count, a draw of the grid alone.
uint32_t buildGridPatch(uint32_t level, uint32_t nodeShift, std::vector<float>& vertices,
                        std::vector<uint32_t>& indices);

} // namespace qv
