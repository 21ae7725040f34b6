#pragma once
// The HUD's tessellators: a stroker for polylines with joins and caps, an ear-clipping
// filler for one polygon and a trapezoid sweep for several contours. They work in output
// pixels, append plain triangle lists and never fail: degenerate input gives fewer
// triangles or none.

#include <cstdint>
#include <vector>

#include "core/hud_shapes.h"
#include "render/hud/hud_geometry.h"

namespace qv {

struct HudTriangleWriter {
    HudGeometry& geometry;
    uint32_t colour = 0;

    // Appends the three vertices, u = v = 0.
    void triangle(HudPoint a, HudPoint b, HudPoint c);
};

// Appends the points strictly between `from` and `to` (directions) on the arc around
// `centre` that turns the short way, spaced so the chords stray at most a quarter pixel.
void hudArcPoints(HudPoint centre, float radius, HudPoint from, HudPoint to, std::vector<HudPoint>& out);

// Join: HudStyle::Join values, any other bevels. Cap: HudStyle::Cap values, any other butts.
void strokeHudPath(const std::vector<HudPoint>& points, bool closed, float halfWidth, uint8_t join, uint8_t cap,
                   float miterLimit, HudTriangleWriter& writer);

void fillHudPolygon(const std::vector<HudPoint>& points, HudTriangleWriter& writer);

// Contour j takes the next contourCounts[j] points; each closes on itself.
void fillHudContours(const std::vector<HudPoint>& points, const uint32_t* contourCounts, uint32_t contours,
                     bool evenOdd, HudTriangleWriter& writer);

} // namespace qv
