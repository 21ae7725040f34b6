#pragma once
// Which sides of the frame's patches hang their skirts in the picture's passes.

#include <vector>

namespace qv {

struct GroundPatch;

// Two patches of one ring whose grids meet with the same spacing share every vertex along
// their common side (the same world points, so the same heights): no crack opens there and
// neither hangs its skirt on that side. A side keeps its skirt where a neighbour's grid is
// coarser or finer along it (the one's vertices fall between the other's, their heights
// apart), where the neighbour is of the other ring (drawn by another pass), or where part of
// it borders no patch at all (the range's edge, or ground out of view).
void markPatchSkirts(std::vector<GroundPatch>& patches);

} // namespace qv
