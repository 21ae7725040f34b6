#pragma once

// A road's points (x, z, y triples, in world units) walked once: the unit tangent on the
// ground at each point (from the points either side), the metres along the road to it, and
// how far it stands over the ground, in metres.

#include "world/city/structures/motorway.h"

#include <vector>

namespace qv {

struct RoadCourse {
    // Two a point: x, z.
    std::vector<float> tangents;
    std::vector<float> along;
    std::vector<float> clearance;
};

RoadCourse walkRoadCourse(const std::vector<float>& points, float mpu, const StructGroundY& groundYAt);

} // namespace qv
