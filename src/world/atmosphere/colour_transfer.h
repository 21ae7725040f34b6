#pragma once

// The inverse of the shaders' display curves: a displayed colour read back into linear
// scene light, for the presentation self-test.

#include "world/atmosphere/atmo_model.h"

namespace qv {

// The x in [0, 1] whose contrast curve value is s, by bisection.
float contrastCurveInverse(float s);
// Pulls a colour with a negative channel toward its luminance; true when none was negative.
bool clipToGamut(Rgb& colour);
// Curve 3 is the neutral PBR curve, any other the AgX film (2 with its punchy look). True
// when the linear colour came out with no negative channel.
bool colourTransfer(int curve, const Rgb& display, Rgb& linear);

} // namespace qv
