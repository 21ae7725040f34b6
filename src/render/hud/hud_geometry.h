#pragma once
// The race HUD as the HUD pass draws it: coloured, textured triangles in output pixels and
// the runs of them that share one pipeline state.

#include <cstdint>
#include <vector>

#include "core/hud_shapes.h"

namespace qv {

// The HUD pass's vertex layout: position, texture coordinate, the style's four colour bytes.
struct HudVertex {
    float x = 0.0f;
    float y = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
    uint32_t colour = 0;
};
static_assert(sizeof(HudVertex) == 20, "the HUD pass reads 20-byte vertices");

struct HudBatch {
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint8_t blend = 0;
    uint8_t glow = 0;
    bool image = false;
    HudImageRef imageRef;
    bool clipOn = false;
    // x0, y0, x1, y1 in output pixels.
    int32_t clip[4] = {0, 0, 0, 0};
    // The rounded rectangle the pass cuts with: centre x, centre y, corner radius, half width,
    // half height in output pixels; all 0 for none.
    float mask[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
};

struct HudGeometry {
    // Every three consecutive vertices are one triangle.
    std::vector<HudVertex> vertices;
    std::vector<HudBatch> batches;
    int32_t strokes = 0;
    int32_t fills = 0;
    int32_t images = 0;
    // Strokes and fills taken from the shape cache instead of tessellated.
    int32_t reused = 0;
    // The canvas in output pixels.
    int32_t canvasX0 = 0;
    int32_t canvasY0 = 0;
    int32_t canvasX1 = 0;
    int32_t canvasY1 = 0;
};

// The HUD stage's name for the geometry it hands the backend.
using HudMesh = HudGeometry;

// The style's colour bytes as the one 32-bit value every vertex carries.
uint32_t hudVertexColour(const HudStyle& style);

} // namespace qv
