#pragma once
// The vector canvas the recreated race HUD is drawn on. It records what is drawn (points,
// contour lengths and shapes, in target units) for the backends that later turn it into
// triangles at the display's resolution; points are given to it in the game's screen units.

#include <cstdint>
#include <vector>

#include "core/hud_shapes.h"

namespace qv {

// A colour 0xRRGGBB scaled by a brightness, opaque, width 1.
HudStyle hudStyle(uint32_t colour, float brightness);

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
    void fillOutlined(const std::vector<HudPoint>& points, const std::vector<uint32_t>& contourLengths, uint32_t colour,
                      float brightness, bool outlined);
    // Angles in radians; a sweep of a whole turn or more is a full circle.
    void arc(HudPoint centre, float radius, float from, float to, const HudStyle& style, bool filled);

    const std::vector<HudPoint>& points() const { return list_.points; }
    const std::vector<uint32_t>& contourLengths() const { return list_.contourCounts; }
    const std::vector<HudShape>& shapes() const { return list_.shapes; }
    // What was drawn, in target units; its canvas size is its reader's to set.
    const HudShapeList& shapeList() const { return list_; }
    HudShapeList& shapeList() { return list_; }

private:
    HudShape shapeOf(uint8_t kind, const HudStyle& style) const;
    void appendPoints(const std::vector<HudPoint>& points, float moveX, float moveY);

    float width_;
    float scale_;
    float originX_;
    float originY_;
    float pixelsPerUnit_;
    HudShapeList list_;
};

} // namespace qv
