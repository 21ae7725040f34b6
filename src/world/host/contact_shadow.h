#pragma once

// The soft shadow under a body: a model of nine unit tiles, a three by three grid, each
// stretched so that the middle tile covers the body model's footprint and the eight around
// it fade out beyond its edges.

#include "world/bodies/body_geometry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// The grid cell of a shadow node named "x%d z%d" with both numbers -1, 0 or 1: x + 3·z + 4;
// -1 for any other name.
int32_t shadowCell(const std::string& name);

// The lowest and highest corners of the model's vertices; false without any.
[[nodiscard]] bool meshFootprint(const BodyMesh& mesh, Vector3& lowest, Vector3& highest);

// One 4 x 4 matrix a shadow node (columns first): its tile stretched over its span of the
// footprint, 2 cm above the footprint's lowest point; a node without a cell stays all zero.
std::vector<float> contactShadowNodes(const std::vector<int32_t>& cells, const Vector3& lowest, const Vector3& highest);

} // namespace qv
