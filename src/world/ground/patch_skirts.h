#pragma once
// How far the sides of the frame's patches hang their skirts in the picture's passes.

#include <cstdint>
#include <vector>

namespace qv {

struct GroundPatch;

// The height field as the patch programs read it: a vertex takes the height of the node
// nearest it, the nodes `perCell` a cell from the world point (originX, originZ), clamped to
// the field; a node's height is its code times `step` plus `base`.
struct PatchHeights {
    const uint16_t* codes = nullptr;
    uint32_t across = 0, down = 0;
    float originX = 0, originZ = 0;
    float cell = 1, perCell = 1;
    float base = 0, step = 1;

    // The lowest and highest height a vertex at x, z may take: a point a rounding short of
    // halfway between nodes may take either.
    void at(float x, float z, float& low, float& high) const;
};

// Two patches of one ring whose grids meet with the same spacing share every vertex along
// their common side (the same world points, so the same heights): no crack opens there and
// neither hangs its skirt on that side. Elsewhere a side's skirt hangs as far as its edge can
// stand above the edges of the patches across it (found from the heights both grids' vertices
// take along it, the edges straight between them; at least the shortest skirt, for the
// rounding where one grid's vertex lies on the other's edge): the neighbour, where its edge
// stands higher, hangs its own skirt down to this one. Where part of a side borders no patch
// (the range's edge, or ground out of view) it hangs at least a twentieth of the side.
void markPatchSkirts(std::vector<GroundPatch>& patches, const PatchHeights& heights);

} // namespace qv
