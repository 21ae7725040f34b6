#include "world/terrain/polyline_nearest.h"

#include <algorithm>

namespace qv {

float polylineNearest(std::span<const DesignSegment> polyline, float x, float z)
{
    float best = 1e30f;
    float result = 0;
    for (const DesignSegment& s : polyline) {
        const float dx = s.x1 - s.x0;
        const float dz = s.z1 - s.z0;
        const float t = std::clamp(((x - s.x0) * dx + (z - s.z0) * dz) / std::max(dx * dx + dz * dz, 1e-6f), 0.0f,
                                   1.0f);
        const float ex = x - (s.x0 + t * dx);
        const float ez = z - (s.z0 + t * dz);
        const float distance = ex * ex + ez * ez;
        if (distance < best) {
            best = distance;
            result = s.a + (s.b - s.a) * t;
        }
    }
    return result;
}

} // namespace qv
