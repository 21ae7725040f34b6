#pragma once
// The vector canvas the recreated race HUD is drawn on. It records what is drawn (points,
// contour lengths and shapes, in target units) for the backends that later turn it into
// triangles at the display's resolution; points are given to it in the game's screen units.

#include <cstdint>
#include <vector>

namespace qv {

struct HudPoint {
    float x = 0.0f;
    float y = 0.0f;
};

// A shape's look: colour bytes, a solid-fill flag and a line width in game units.
struct HudStyle {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 255;
    bool solid = true;
    float width = 1.0f;
};

// A colour 0xRRGGBB scaled by a brightness, opaque, width 1.
HudStyle hudStyle(uint32_t colour, float brightness);

struct HudShape {
    enum Kind : uint8_t { strokedPath = 0, filledPath = 1, filledContours = 7 };

    uint8_t kind = strokedPath;
    uint32_t firstPoint = 0;
    uint32_t pointCount = 0;
    uint32_t firstContour = 0;
    uint32_t contourCount = 0;
    bool closed = false;
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 255;
    bool solid = true;
    // Target units: the style's width times the scale.
    float lineWidth = 0.0f;
};

class HudCanvas {
public:
    // The width in game units (320 for a 4:3 picture), the scale and origin from game units
    // to the target, and the factor from target units to pixels.
    HudCanvas(float width, float scale, float originX, float originY, float pixelsPerUnit);

    float width() const { return width_; }
    float scale() const { return scale_; }
    // Pixels per game unit, by which tolerances in pixels become game units.
    float pixelsPerGameUnit() const { return scale_ * pixelsPerUnit_; }

    void addPath(bool fill, const std::vector<HudPoint>& points, bool closed, const HudStyle& style);
    // A filled set of contours (a shape with holes); nothing for 2 points or fewer in all.
    void addContours(const std::vector<HudPoint>& points, const std::vector<uint32_t>& contourLengths,
                     const HudStyle& style);
    // The HUD's figure look: a grey outline of every contour and a shadow under the fill
    // when outlined, then the fill; all at the brightness.
    void fillOutlined(const std::vector<HudPoint>& points, const std::vector<uint32_t>& contourLengths,
                      uint32_t colour, float brightness, bool outlined);
    // Angles in radians; a sweep of a whole turn or more is a full circle.
    void arc(HudPoint centre, float radius, float from, float to, const HudStyle& style, bool filled);

    const std::vector<HudPoint>& points() const { return points_; }
    const std::vector<uint32_t>& contourLengths() const { return contourLengths_; }
    const std::vector<HudShape>& shapes() const { return shapes_; }

private:
    HudShape shapeOf(uint8_t kind, const HudStyle& style) const;
    void appendPoints(const std::vector<HudPoint>& points, float moveX, float moveY);

    float width_;
    float scale_;
    float originX_;
    float originY_;
    float pixelsPerUnit_;
    std::vector<HudPoint> points_;
    std::vector<uint32_t> contourLengths_;
    std::vector<HudShape> shapes_;
};

} // namespace qv
