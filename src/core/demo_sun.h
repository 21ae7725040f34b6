#pragma once
// The sun the demo's race paints low in its sky (scene.c's drawSun): where it stands, and
// which of the frame's draws are its halo and its disc.

namespace qv {

struct DrawCmd;

// Its direction as a sky record states one: degrees round from the world's z toward x,
// and up from the horizon.
inline constexpr float demoSunAzimuth = 30.0f;
inline constexpr float demoSunElevation = 8.0f;

// Whether the draw is one of the sun's squares: a textured quad added over what is behind
// it, sampling only the sun's round sprite (16 texels square at 16, 32 of the walls' 15-bit
// page at 768, 0).
bool isDemoSunDraw(const DrawCmd& command);

} // namespace qv
