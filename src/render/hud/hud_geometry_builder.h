#pragma once
// Turns the painted HUD into the HUD pass's triangles and batches, through the shape cache.

#include "core/hud_shapes.h"
#include "render/hud/hud_geometry.h"

namespace qv {

struct HudShapeCache;

// The clip and mask in force while the shapes are walked, in output pixels.
struct HudDrawState {
    bool clipOn = false;
    int32_t clip[4] = {0, 0, 0, 0};
    float mask[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
};

// The batch the next shape's vertices go into: the last one when it draws with the same
// state, else a new one.
HudBatch& hudBatchFor(HudGeometry& geometry, const HudDrawState& state, const HudStyle& style, bool image,
                      const HudImageRef* imageRef);

// Rebuilds the geometry from the shapes, a canvas point (x, y) landing on the output pixel
// (scale x + originX, scale y + originY). The cache may be null.
void buildHudGeometry(const HudShapeList& shapes, float originX, float originY, float scale, HudGeometry& geometry,
                      HudShapeCache* cache);

} // namespace qv
