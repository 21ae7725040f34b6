#pragma once
// Plane vector arithmetic on HUD points for the tessellators.

#include <cmath>
#include <vector>

#include "core/hud_shapes.h"

namespace qv::hudmath {

inline HudPoint operator+(HudPoint a, HudPoint b)
{
    return {a.x + b.x, a.y + b.y};
}
inline HudPoint operator-(HudPoint a, HudPoint b)
{
    return {a.x - b.x, a.y - b.y};
}
inline HudPoint operator-(HudPoint a)
{
    return {-a.x, -a.y};
}
inline HudPoint operator*(HudPoint a, float s)
{
    return {a.x * s, a.y * s};
}
inline float dot(HudPoint a, HudPoint b)
{
    return a.x * b.x + a.y * b.y;
}
inline float length(HudPoint a)
{
    return std::sqrt(dot(a, a));
}
inline float distance(HudPoint a, HudPoint b)
{
    return length(a - b);
}

// Keeps a point only when it lies more than `tolerance` from the point kept before it.
inline std::vector<HudPoint> withoutRepeats(const std::vector<HudPoint>& points, float tolerance)
{
    std::vector<HudPoint> kept;
    kept.reserve(points.size());
    for (const HudPoint& point : points)
        if (kept.empty() || distance(point, kept.back()) > tolerance)
            kept.push_back(point);
    return kept;
}

} // namespace qv::hudmath
