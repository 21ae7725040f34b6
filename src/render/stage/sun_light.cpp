#include "render/stage/sun_light.h"

#include "base/dot3.h"

#include <algorithm>
#include <cmath>

namespace qv {

bool SunLight::placeThrough(const float rotation[9], float projectionH, float centreX, float centreY)
{
    const float depth = worldGiven ? dot3(rotation + 6, world) : 0.0f;
    if (!worldGiven || projectionH <= 0.001f || depth <= 0.001f) {
        drawn = false;
        return false;
    }
    const float x = dot3(rotation, world);
    const float y = dot3(rotation + 3, world);
    const float length = std::max(std::sqrt(x * x + y * y + depth * depth), 1e-6f);
    view[0] = x / length;
    view[1] = y / length;
    view[2] = depth / length;
    centre[0] = x * projectionH / depth + centreX;
    centre[1] = y * projectionH / depth + centreY;
    h = projectionH;
    projectionCentre[0] = centreX;
    projectionCentre[1] = centreY;
    lensKnown = true;
    drawn = true;
    if (angle[1] > 0.0f)
        for (int i = 0; i < 3; ++i)
            size[i] = projectionH * angle[i];
    return true;
}

} // namespace qv
