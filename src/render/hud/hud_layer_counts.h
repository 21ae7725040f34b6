#pragma once
// What the HUD's batches of a frame counted as its layers drew them.

#include <cstdint>

namespace qv {

struct HudLayerCounts {
    // Batches whose image had no pixels, counted once (the glow layer skips them again).
    uint64_t missingImages = 0;
    // Of both layers: the glow layer draws its batches' triangles again.
    uint64_t batches = 0;
    uint64_t triangles = 0;
};

} // namespace qv
