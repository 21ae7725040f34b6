#include "world/city/structures/road_course.h"

#include <algorithm>
#include <cmath>

namespace qv {

RoadCourse walkRoadCourse(const std::vector<float>& points, float mpu, const StructGroundY& groundYAt)
{
    const uint32_t n = uint32_t(points.size() / 3);
    const auto x = [&](uint32_t k) { return points[3 * size_t(k)]; };
    const auto z = [&](uint32_t k) { return points[3 * size_t(k) + 1]; };
    const auto y = [&](uint32_t k) { return points[3 * size_t(k) + 2]; };
    RoadCourse course;
    course.tangents.resize(2 * size_t(n));
    course.along.assign(n, 0);
    course.clearance.resize(n);
    for (uint32_t k = 0; k < n; ++k) {
        const uint32_t a = k == 0 ? 0 : k - 1, b = std::min(k + 1, n - 1);
        const float dx = x(b) - x(a), dz = z(b) - z(a);
        const float size = std::max(std::hypot(dx, dz), 1e-6f);
        course.tangents[2 * size_t(k)] = dx / size;
        course.tangents[2 * size_t(k) + 1] = dz / size;
        if (k > 0)
            course.along[k] = course.along[k - 1] + std::hypot(x(k) - x(k - 1), z(k) - z(k - 1)) * mpu;
        course.clearance[k] = (groundYAt(x(k), z(k)) - y(k)) * mpu;
    }
    return course;
}

} // namespace qv
