#pragma once

// The lens flare's ghosts: seven soft rings and discs along the line from the sun through
// the view's centre. The shaders draw them from the same table the host measures them with.

#include <array>

namespace qv {

// One ghost: its place on the line (0 the view's centre, 1 the sun, negative beyond the
// centre), its radius as a share of the flare's scale, the radius in ghost radii at which
// its ring is brightest (0: a disc) and its weight.
struct LensGhost {
    float t;
    float r;
    float ring;
    float w;
};

inline constexpr std::array<LensGhost, 7> kLensGhosts = {{
    {-1.10f, 0.150f, 0.86f, 0.32f},
    {-0.85f, 0.060f, 0.72f, 0.40f},
    {-0.52f, 0.042f, 0.00f, 0.55f},
    {-0.32f, 0.028f, 0.60f, 0.45f},
    {0.24f, 0.016f, 0.00f, 0.60f},
    {0.55f, 0.030f, 0.55f, 0.38f},
    {0.78f, 0.048f, 0.78f, 0.26f},
}};

// The mean over the view of the brightest channel of the ghosts' light for a sun at (u, v)
// in the view's unit square (0 to 1 across and down; it may lie outside), a view aspect
// (width over height) and a flare scale.
float lensFlareGhosts(float u, float v, float aspect, float scale);

} // namespace qv
