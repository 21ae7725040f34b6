#pragma once

// The lists a frame fills for the extra draws the modern frame adds after the console's:
// the HUD's quads and flat quads, the sky dome's points and each inset's points, with the
// switches that shape their draws. Put back to its defaults at the start of every frame.

#include <cstdint>
#include <vector>

namespace qv {

// A point of a screen list, in console pixels, with its colour (0xAABBGGRR); three points
// make a triangle.
struct ScreenPoint {
    float x = 0.0f;
    float y = 0.0f;
    uint32_t colour = 0xFF000000;
};

// A textured HUD quad, or a flat one drawn as one rectangle in its colour. Corners are
// top-left, top-right, bottom-left, bottom-right in console pixels; bits 5-6 of the texture
// page word give the blend.
struct HudQuad {
    uint8_t flat = 0;
    uint16_t texturePage = 0;
    uint32_t colour = 0xFF000000;
    float corners[4][2] = {};
};

// A flat HUD quad whose corners carry their own colours (corners as a HudQuad's).
struct FlatQuad {
    uint16_t texturePage = 0;
    float corners[4][2] = {};
    uint32_t colours[4] = {};
};

struct FrameRecord {
    // The quad list: each entry names a record of quads, or none when negative.
    std::vector<int32_t> quadIndex;
    std::vector<HudQuad> quads;
    std::vector<FlatQuad> flatQuads;
    std::vector<ScreenPoint> points;
    // Per inset of the stage record, in order, its points.
    std::vector<std::vector<ScreenPoint>> insetPoints;
    // The flat quads' draws test the mask bit.
    bool flatQuadsCheckMask = false;
};

} // namespace qv
