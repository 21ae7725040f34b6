#include "world/city/plan/segment_geometry.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace qv {

SegmentPoint nearestOnSegment(float px, float pz, float x0, float z0, float x1, float z1)
{
    const float dx = x1 - x0, dz = z1 - z0;
    SegmentPoint p;
    p.t = std::clamp(((px - x0) * dx + (pz - z0) * dz) / std::max(dx * dx + dz * dz, 1e-6f), 0.0f, 1.0f);
    p.x = x0 + p.t * dx;
    p.z = z0 + p.t * dz;
    p.distance = std::hypot(p.x - px, p.z - pz);
    return p;
}

bool segmentsCross(float ax, float az, float bx, float bz, float cx, float cz, float dx, float dz, float& t, float& u)
{
    const float det = (dz - cz) * (bx - ax) - (dx - cx) * (bz - az);
    if (!(std::fabs(det) >= 1e-9f))
        return false;
    t = ((cx - ax) * (dz - cz) - (cz - az) * (dx - cx)) / det;
    u = ((cx - ax) * (bz - az) - (cz - az) * (bx - ax)) / det;
    return t >= 0 && t <= 1 && u >= 0 && u <= 1;
}

int cellIndexOf(float value)
{
    if (!(value > float(INT_MIN)))
        return INT_MIN;
    if (value >= float(INT_MAX))
        return INT_MAX;
    return int(value);
}

} // namespace qv
