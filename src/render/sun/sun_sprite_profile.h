#pragma once
// A fitted sprite as the sun keeps it, and back: the sprite fit's rings, centre, quality
// and outlines in the fields a stage file records for the sun's disc, halo and sprites.

namespace qv {

struct SpriteProfile;
struct SunProfile;

// The fit's rings and their shares become the points; the centre and radius scale the fit;
// the residual and peak the quality with the levels and colours; the outlines the levels.
SunProfile sunProfileOf(const SpriteProfile& sprite);
// The sprite the sun's profile was fitted as; a profile without a named centre is taken about
// its middle, and one without a radius scale (a folder's that does not say where its curve
// ends) has none.
SpriteProfile spriteProfileOf(const SunProfile& profile);

} // namespace qv
