#pragma once
// The sun the demo's race paints low in its sky (scene.c's drawSun): where it stands, and
// which of the frame's draws are its halo and its disc.

namespace qv {

struct DrawCmd;
struct SunRecord;

// Its direction as a sky record states one: degrees round from the world's z toward x,
// and up from the horizon.
inline constexpr float demoSunAzimuth = 30.0f;
inline constexpr float demoSunElevation = 8.0f;

// Whether the draw is one of the sun's squares: a textured quad added over what is behind
// it, sampling only the sun's round sprite (16 texels square at 16, 32 of the walls' 15-bit
// page at 768, 0).
bool isDemoSunDraw(const DrawCmd& command);

// The race's record of the sun it paints, the law it paints it by, in the console's units and
// measured at its H: the light toward the disc's middle and the disc's corners, the window
// the whole screen, the disc's sprite and shade, no grey, and the halo as the one element of
// its chain; no glare.
void demoSunRecord(SunRecord& record);

} // namespace qv
