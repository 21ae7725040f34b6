#pragma once
// The race HUD as a list of drawing commands in canvas units: strokes, fills, image quads,
// and the clip and mask commands around them. The title module paints into it; the
// renderers turn it into triangles at the output's resolution.

#include <cstdint>
#include <vector>

namespace qv {

struct HudPoint {
    float x = 0.0f;
    float y = 0.0f;
};

// A shape's look.
struct HudStyle {
    enum Join : uint8_t { miterJoin = 0, roundJoin = 1, bevelJoin = 2 };
    enum Cap : uint8_t { buttCap = 0, squareCap = 1, roundCap = 2 };

    // Copied as one 32-bit value, in this byte order, into every vertex.
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 255;
    // 0, 1 or 2: how the HUD pass blends the shape.
    uint8_t blend = 0;
    // Stroke width in canvas units.
    float width = 1.0f;
    uint8_t join = miterJoin;
    uint8_t cap = buttCap;
    // A miter stands while its point lies within this many half widths of the vertex.
    float miterLimit = 4.0f;
    // 1: the shape is also drawn into the HUD's glow.
    uint8_t glow = 0;
};

// A picture drawn on an image quad: a rectangle of the console's video memory in a colour
// mode, or a picture of its own when `pictureId` is not 0.
struct HudImageRef {
    enum Sampling : uint8_t { linear = 0, point = 1, pixelArt = 2 };

    int16_t source[4] = {0, 0, 0, 0};
    uint8_t colourMode = 0;
    uint8_t sampling = linear;
    int16_t detail = 0;
    float u[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    uint32_t pictureId = 0;
};

struct HudShape {
    enum Kind : uint8_t {
        strokedPath = 0,
        filledPath = 1,
        imageQuad = 2,
        clipOn = 3,
        clipOff = 4,
        maskOn = 5,
        maskOff = 6,
        filledContours = 7
    };

    uint8_t kind = strokedPath;
    uint32_t firstPoint = 0;
    uint32_t pointCount = 0;
    bool closed = false;
    // Filled contours: the even-odd rule when set, else non-zero winding.
    bool evenOdd = false;
    uint32_t firstContour = 0;
    uint32_t contourCount = 0;
    HudStyle style;
    // A stroke is at least this wide, in pixels.
    float minWidth = 0.0f;
    HudImageRef image;
    // Clip on: x0, y0, x1, y1 in canvas units. Mask on: centre x, centre y, corner radius,
    // (unused), half width, half height.
    float area[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
};

struct HudShapeList {
    float canvasWidth = 0.0f;
    float canvasHeight = 0.0f;
    std::vector<HudShape> shapes;
    std::vector<HudPoint> points;
    // The point counts of the contours of filled-contour shapes.
    std::vector<uint32_t> contourCounts;
};

} // namespace qv
