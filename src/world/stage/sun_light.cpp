#include "world/stage/sun_light.h"

#include "base/dot3.h"

#include <algorithm>
#include <cmath>

namespace qv {

bool projectDirection(const float direction[3], const float rotation[9], float focal, float centreX, float centreY,
                      float& x, float& y, float* cameraDirection)
{
    const float depth = dot3(rotation + 6, direction);
    if (depth <= 0.001f)
        return false;
    const float h = dot3(rotation, direction);
    const float v = dot3(rotation + 3, direction);
    if (cameraDirection) {
        cameraDirection[0] = h;
        cameraDirection[1] = v;
        cameraDirection[2] = depth;
    }
    x = h * focal / depth + centreX;
    y = v * focal / depth + centreY;
    return true;
}

bool SunLight::placeThrough(const float rotation[9], float projectionH, float centreX, float centreY)
{
    float inCamera[3];
    if (!worldGiven || projectionH <= 0.001f ||
        !projectDirection(world, rotation, projectionH, centreX, centreY, centre[0], centre[1], inCamera)) {
        drawn = false;
        return false;
    }
    // The lens's centre is the display's own, so the place is the display's too.
    displayCentre[0] = centre[0];
    displayCentre[1] = centre[1];
    const float length = std::max(std::sqrt(dot3(inCamera, inCamera)), 1e-6f);
    for (int i = 0; i < 3; ++i)
        view[i] = inCamera[i] / length;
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
