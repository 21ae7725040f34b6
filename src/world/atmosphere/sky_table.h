#pragma once

// The shaders' sky-view table as read back: 256 rows of elevation (squared spacing about
// the horizon) by 256 columns of azimuth from the sun (0 to 180 degrees), three floats a
// texel.

#include "world/atmosphere/atmo_model.h"

#include <vector>

namespace qv {

// The elevation (degrees) of a row coordinate v = row / 256 under a horizon (degrees).
float skyTableElevation(float v, float horizon);
// The bilinear value at an elevation and an azimuth from the sun (degrees).
void skyTableAt(const std::vector<float>& table, float elevation, float azimuth, float horizon, Rgb& out);

} // namespace qv
