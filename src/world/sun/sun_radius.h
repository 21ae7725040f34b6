#pragma once

namespace qv {

struct SunLight;
struct SunProfile;

// The sun's angular radius in radians: the stage's own angle, else its size over the lens
// it was placed with, else the mean sun's; narrowed or widened to where the core sprite's
// radial profile falls to half its peak. The given core profile, else the sun's own.
float sunAngularRadius(const SunLight& stageSun, const SunProfile* coreSprite);

} // namespace qv
