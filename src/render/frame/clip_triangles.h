#pragma once

// Cuts a list of coloured triangles to a rectangle, as the stage camera's sky layers need.

#include "core/sky_record.h"

#include <vector>

namespace qv {

// Each whole triangle of the input (vertices 3k to 3k + 2) clipped against x >= left,
// x <= right, y >= top and y <= bottom, in that order, and emitted as a fan; colours are
// interpolated and taken to the nearest level. The output is emptied first.
void clipTrianglesToRect(const std::vector<ColouredVertex>& vertices, float left, float top, float right, float bottom,
                         std::vector<ColouredVertex>& triangles);

} // namespace qv
