#include <algorithm>
#include <cmath>

#include "render/hud/hud_tessellation.h"

namespace qv {

void HudTriangleWriter::triangle(HudPoint a, HudPoint b, HudPoint c)
{
    geometry.vertices.push_back({a.x, a.y, 0.0f, 0.0f, colour});
    geometry.vertices.push_back({b.x, b.y, 0.0f, 0.0f, colour});
    geometry.vertices.push_back({c.x, c.y, 0.0f, 0.0f, colour});
}

void hudArcPoints(HudPoint centre, float radius, HudPoint from, HudPoint to, std::vector<HudPoint>& out)
{
    constexpr float pi = 3.1415927f;
    const float a0 = std::atan2(from.y, from.x);
    float sweep = std::atan2(to.y, to.x) - a0;
    while (sweep > pi)
        sweep -= 2.0f * pi;
    while (sweep < -pi)
        sweep += 2.0f * pi;
    // The angle whose chord strays a quarter pixel from the circle.
    const float step = 2.0f * std::acos(std::max(1.0f - 0.25f / std::max(0.5f, radius), -1.0f));
    // Held to 1..256 steps; a direction or radius that is not a number takes one.
    const float steps = std::ceil(std::fabs(sweep) / std::max(0.001f, step));
    const int k = steps >= 1.0f ? int(std::min(steps, 256.0f)) : 1;
    for (int i = 1; i < k; ++i) {
        const float theta = a0 + float(i) * sweep / float(k);
        out.push_back({centre.x + radius * std::cos(theta), centre.y + radius * std::sin(theta)});
    }
}

} // namespace qv
