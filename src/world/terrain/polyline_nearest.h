#pragma once

#include <span>

namespace qv {

// One segment of a design polyline: its ends and the value the line carries at each.
struct DesignSegment {
    float x0 = 0, z0 = 0, a = 0;
    float x1 = 0, z1 = 0, b = 0;
};

// The value the polyline carries at its point nearest to (x, z), interpolated along that
// segment; 0 for an empty polyline, and the first segment wins a tie.
float polylineNearest(std::span<const DesignSegment> polyline, float x, float z);

} // namespace qv
