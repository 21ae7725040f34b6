#pragma once
// What the HUD stage hands the overlay for one draw: the frame's HUD geometry, the size of
// the target it lands on, the canvas scales, and what the layers drawn from it counted.

#include "render/hud/hud_geometry.h"

#include <cstdint>

namespace qv {

struct HudLayerCounts {
    uint64_t missingImages = 0;
    uint64_t imagesDrawn = 0;
    uint64_t batches = 0;
    // Of the main layer only: the glow layer draws the same triangles again.
    uint64_t triangles = 0;
};

struct HudDrawList {
    HudGeometry geometry;
    uint32_t width = 320;
    uint32_t height = 240;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    HudLayerCounts counts;
};

} // namespace qv
