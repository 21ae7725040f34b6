#pragma once

// The lens flare's ghosts: seven soft rings and discs along the line from the sun through
// the view's centre. The shaders draw them from the same table the host measures them with.

#include <array>
#include <cstdint>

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

struct SunLight;

// The ghosts' light for the renderers' sun constants, worked out again only when the sun's
// place in the view, the view's aspect or the flare's scale changes.
struct GhostLight {
    // 0 unless the sun was drawn with some light of its own and lies within 1.5 view sizes
    // of the view (width and height in the sun's pixels).
    float measure(const SunLight& sun, float width, float height, float scale);

    bool valid = false;
    float u = 0.0f;
    float v = 0.0f;
    float aspect = 0.0f;
    float scale = 0.0f;
    float value = 0.0f;
    uint32_t computations = 0;
};

} // namespace qv
