#pragma once
// The ground's patch mesh: a grid of 2^n x 2^n quads over the unit square with a skirt
// hanging from each of its four edges, as both Direct3D backends draw their patches.

#include <cstdint>
#include <vector>

namespace qv {

// Vertices of three floats (u, v, and 0 on the grid or a skirt vertex's side plus 1: 1 the
// side at v 0, 2 at v 1, 3 at u 0, 4 at u 1) and six indices a quad. Every triangle turns one
// way about the side it faces: the grid's up, each skirt's away from the square.
void buildGridPatch(uint32_t level, std::vector<float>& vertices, std::vector<uint32_t>& indices);

} // namespace qv
