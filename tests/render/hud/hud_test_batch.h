#pragma once

// A HUD batch of the overlay tests: a run of vertices of one blend kind, marked glow or not,
// drawing no image.

#include "render/hud/hud_geometry.h"

#include <cstdint>

namespace qv::test {

inline HudBatch batchOf(uint32_t first, uint32_t count, uint8_t blend, uint8_t glow)
{
    HudBatch b;
    b.firstVertex = first;
    b.vertexCount = count;
    b.blend = blend;
    b.glow = glow;
    b.imageRef.colourMode = 4;
    return b;
}

} // namespace qv::test
