#pragma once

#include <cstdint>

namespace qv {

struct EdgeRecord;

// The mean of the captured primitive's first coordinates (`first`) or second ones, over its
// three or four corners.
float primitiveCentreAxis(bool first, const EdgeRecord& primitive);

// On which side of an edge of the reference primitive the centre of another primitive lies:
// the cross product of the edge (from vertex `start` of `reference`, by deltaX, deltaY) and
// the centre's offset from the edge's start. Two primitives lie on opposite sides of the
// edge exactly when the product of their two results is negative; 0 means on its line.
float edgeSideOfPrimitive(const EdgeRecord& reference, uint32_t start, float deltaX, float deltaY,
                          const EdgeRecord& primitive);

} // namespace qv
