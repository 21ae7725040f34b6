#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/race_hud_painting.h"
#include "render/hud/hud_geometry_builder.h"
#include "render/hud/hud_shape_cache.h"
#include "render/hud/hud_test_geometry.h"

namespace qv {
namespace {

// A shape list under construction: each helper adds one command.
struct Shapes {
    HudShapeList list;

    Shapes()
    {
        list.canvasWidth = 320.0f;
        list.canvasHeight = 240.0f;
    }

    HudShape& add(uint8_t kind, const std::vector<HudPoint>& points, HudStyle style = HudStyle())
    {
        HudShape shape;
        shape.kind = kind;
        shape.firstPoint = uint32_t(list.points.size());
        shape.pointCount = uint32_t(points.size());
        shape.style = style;
        list.points.insert(list.points.end(), points.begin(), points.end());
        list.shapes.push_back(shape);
        return list.shapes.back();
    }
    HudShape& stroke(float y, HudStyle style = HudStyle())
    {
        return add(HudShape::strokedPath, {{0, y}, {10, y}}, style);
    }
    HudShape& triangle(float x, HudStyle style = HudStyle())
    {
        return add(HudShape::filledPath, {{x, 0}, {x + 1, 0}, {x, 1}}, style);
    }
    void clip(float x0, float y0, float x1, float y1)
    {
        HudShape& shape = add(HudShape::clipOn, {});
        shape.area[0] = x0;
        shape.area[1] = y0;
        shape.area[2] = x1;
        shape.area[3] = y1;
    }
};

TEST(HudGeometryBuilderTest, CanvasRectangleInPixels)
{
    Shapes shapes;
    HudGeometry g;
    buildHudGeometry(shapes.list, 10.5f, 20.25f, 2.0f, g, nullptr);
    EXPECT_EQ(g.canvasX0, 10);
    EXPECT_EQ(g.canvasY0, 20);
    EXPECT_EQ(g.canvasX1, 651);
    EXPECT_EQ(g.canvasY1, 501);
}

TEST(HudGeometryBuilderTest, BatchesFollowTheDrawingState)
{
    HudStyle added;
    added.blend = 1;
    HudStyle glowing;
    glowing.glow = 1;
    HudStyle otherColour;
    otherColour.red = 200;
    struct Case {
        const char* name;
        void (*build)(Shapes&, const HudStyle&, const HudStyle&, const HudStyle&);
        std::vector<uint32_t> batchVertices;
    };
    const Case cases[] = {
        {"two strokes of one style share a batch",
         [](Shapes& s, const HudStyle&, const HudStyle&, const HudStyle&) {
             s.stroke(0);
             s.stroke(5);
         },
         {12}},
        {"a colour does not split a batch",
         [](Shapes& s, const HudStyle&, const HudStyle&, const HudStyle& colour) {
             s.stroke(0);
             s.stroke(5, colour);
         },
         {12}},
        {"a clip between two strokes splits them",
         [](Shapes& s, const HudStyle&, const HudStyle&, const HudStyle&) {
             s.stroke(0);
             s.clip(0, 0, 50, 50);
             s.stroke(5);
         },
         {6, 6}},
        {"clip, stroke, clip off, stroke, the same clip, stroke: three batches",
         [](Shapes& s, const HudStyle&, const HudStyle&, const HudStyle&) {
             s.clip(0, 0, 50, 50);
             s.stroke(0);
             s.add(HudShape::clipOff, {});
             s.stroke(5);
             s.clip(0, 0, 50, 50);
             s.stroke(10);
         },
         {6, 6, 6}},
        {"blend and glow split",
         [](Shapes& s, const HudStyle& blend, const HudStyle& glow, const HudStyle&) {
             s.stroke(0);
             s.stroke(5, blend);
             s.stroke(10, glow);
             s.stroke(15, glow);
         },
         {6, 6, 12}},
        {"a mask splits, and its end splits again",
         [](Shapes& s, const HudStyle&, const HudStyle&, const HudStyle&) {
             s.stroke(0);
             HudShape& mask = s.add(HudShape::maskOn, {});
             mask.area[2] = 3.0f;
             s.triangle(0);
             s.add(HudShape::maskOff, {});
             s.triangle(5);
         },
         {6, 3, 3}},
        {"an image of three points leaves nothing behind",
         [](Shapes& s, const HudStyle&, const HudStyle&, const HudStyle&) {
             s.stroke(0);
             s.add(HudShape::imageQuad, {{0, 0}, {1, 0}, {1, 1}});
             s.stroke(5);
         },
         {6, 6}},
        {"kinds above seven draw nothing",
         [](Shapes& s, const HudStyle&, const HudStyle&, const HudStyle&) {
             s.add(9, {{0, 0}, {1, 0}, {1, 1}});
         },
         {}},
    };
    for (const Case& c : cases) {
        Shapes shapes;
        c.build(shapes, added, glowing, otherColour);
        HudGeometry g;
        buildHudGeometry(shapes.list, 0.0f, 0.0f, 1.0f, g, nullptr);
        std::vector<uint32_t> counts;
        uint32_t next = 0;
        for (const HudBatch& batch : g.batches) {
            counts.push_back(batch.vertexCount);
            EXPECT_EQ(batch.firstVertex, next) << c.name;
            next += batch.vertexCount;
        }
        EXPECT_EQ(counts, c.batchVertices) << c.name;
        EXPECT_EQ(next, g.vertices.size()) << c.name;
        EXPECT_EQ(g.images, 0) << c.name;
    }
}

TEST(HudGeometryBuilderTest, ClipAndMaskLandInPixels)
{
    Shapes shapes;
    shapes.clip(1.3f, 2.6f, 10.2f, 20.7f);
    HudShape& mask = shapes.add(HudShape::maskOn, {});
    const float area[6] = {5, 6, 2, 99, 3, 4};
    std::copy(std::begin(area), std::end(area), mask.area);
    shapes.stroke(0);
    HudGeometry g;
    buildHudGeometry(shapes.list, 0.5f, 1.0f, 2.0f, g, nullptr);
    ASSERT_EQ(g.batches.size(), 1u);
    const HudBatch& batch = g.batches[0];
    EXPECT_TRUE(batch.clipOn);
    EXPECT_EQ(std::vector<int32_t>(batch.clip, batch.clip + 4), (std::vector<int32_t>{3, 6, 21, 43}));
    EXPECT_EQ(std::vector<float>(batch.mask, batch.mask + 5), (std::vector<float>{10.5f, 13.0f, 4.0f, 6.0f, 8.0f}));
    EXPECT_FALSE(batch.image);
    EXPECT_EQ(batch.imageRef.colourMode, 4) << "no image";
}

TEST(HudGeometryBuilderTest, AMaskOfNotANumberNeverSharesABatch)
{
    Shapes shapes;
    HudShape& mask = shapes.add(HudShape::maskOn, {});
    mask.area[2] = std::numeric_limits<float>::quiet_NaN();
    shapes.stroke(0);
    shapes.stroke(5);
    HudGeometry g;
    buildHudGeometry(shapes.list, 0.0f, 0.0f, 1.0f, g, nullptr);
    EXPECT_EQ(g.batches.size(), 2u);
}

TEST(HudGeometryBuilderTest, ImageQuadsCarryTheirCoordinatesAndPicture)
{
    Shapes shapes;
    HudStyle style;
    style.red = 1;
    style.green = 2;
    style.blue = 3;
    style.alpha = 4;
    for (int i = 0; i < 3; ++i) {
        HudShape& quad = shapes.add(HudShape::imageQuad, {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, style);
        const float u[4] = {0, 1, 1, 0};
        const float v[4] = {0, 0, 1, 1};
        std::copy(std::begin(u), std::end(u), quad.image.u);
        std::copy(std::begin(v), std::end(v), quad.image.v);
        quad.image.pictureId = i == 2 ? 7 : 5;
        quad.image.detail = int16_t(i); // not compared
    }
    HudGeometry g;
    buildHudGeometry(shapes.list, 1.0f, 0.0f, 2.0f, g, nullptr);
    EXPECT_EQ(g.images, 3);
    ASSERT_EQ(g.vertices.size(), 18u);
    ASSERT_EQ(g.batches.size(), 2u);
    EXPECT_EQ(g.batches[0].vertexCount, 12u);
    EXPECT_EQ(g.batches[1].imageRef.pictureId, 7u);
    EXPECT_TRUE(g.batches[0].image);
    const float x[6] = {1, 9, 9, 1, 9, 1};
    const float u[6] = {0, 1, 1, 0, 1, 0};
    const float v[6] = {0, 0, 1, 0, 1, 1};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(g.vertices[std::size_t(i)].x, x[i]) << i;
        EXPECT_EQ(g.vertices[std::size_t(i)].u, u[i]) << i;
        EXPECT_EQ(g.vertices[std::size_t(i)].v, v[i]) << i;
    }
    EXPECT_EQ(g.vertices[0].colour, hudVertexColour(style));
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&g.vertices[0].colour);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[3], 4);
}

TEST(HudGeometryBuilderTest, CountsAndStrokeWidths)
{
    Shapes shapes;
    HudStyle thin;
    thin.width = 0.1f;
    HudShape& narrow = shapes.stroke(0, thin);
    narrow.minWidth = 2.0f;
    HudStyle wide;
    wide.width = 3.0f;
    shapes.stroke(20, wide);
    shapes.triangle(0);
    HudShape& contours = shapes.add(HudShape::filledContours, {{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    contours.contourCount = 1;
    shapes.list.contourCounts.push_back(4);
    HudGeometry g;
    buildHudGeometry(shapes.list, 0.0f, 0.0f, 2.0f, g, nullptr);
    EXPECT_EQ(g.strokes, 2);
    EXPECT_EQ(g.fills, 2);
    EXPECT_NEAR(test::totalArea(g.vertices), 20.0 * 2.0 + 20.0 * 6.0 + 2.0 + 64.0, 1e-3)
        << "the thin stroke drawn at its two-pixel minimum, the wide one at twice three";
}

TEST(HudGeometryBuilderTest, ShapesRunningPastTheirListsDrawNothing)
{
    Shapes shapes;
    HudShape& stroke = shapes.stroke(0);
    stroke.pointCount = 1000;
    HudShape& contours = shapes.add(HudShape::filledContours, {{0, 0}, {4, 0}, {4, 4}});
    contours.firstContour = 2;
    contours.contourCount = 0xFFFFFFFFu;
    HudShapeCache cache;
    HudGeometry g;
    buildHudGeometry(shapes.list, 0.0f, 0.0f, 1.0f, g, &cache);
    EXPECT_TRUE(g.vertices.empty());
    EXPECT_TRUE(g.batches.empty());
}

TEST(HudShapeCacheTest, HitsOnTheSameKeyAndMissesWhenMoved)
{
    Shapes shapes;
    shapes.stroke(0);
    shapes.triangle(3);
    HudShapeCache cache;
    HudGeometry first, second, moved;
    buildHudGeometry(shapes.list, 0.0f, 0.0f, 1.0f, first, &cache);
    EXPECT_EQ(cache.misses, 2u);
    EXPECT_EQ(cache.hits, 0u);
    EXPECT_EQ(cache.vertexTotal, 9u);
    buildHudGeometry(shapes.list, 0.0f, 0.0f, 1.0f, second, &cache);
    EXPECT_EQ(cache.misses, 2u);
    EXPECT_EQ(cache.hits, 2u);
    ASSERT_EQ(second.vertices.size(), first.vertices.size());
    for (std::size_t i = 0; i < first.vertices.size(); ++i) {
        EXPECT_EQ(second.vertices[i].x, first.vertices[i].x);
        EXPECT_EQ(second.vertices[i].y, first.vertices[i].y);
    }
    EXPECT_EQ(second.strokes, 1) << "hits are counted as strokes and fills too";
    EXPECT_EQ(second.fills, 1);
    buildHudGeometry(shapes.list, 1.0f, 0.0f, 1.0f, moved, &cache);
    EXPECT_EQ(cache.misses, 4u) << "a pixel's move makes every shape miss once";
    EXPECT_EQ(moved.vertices[0].x, first.vertices[0].x + 1.0f);
    EXPECT_EQ(cache.frame, 3u);
}

TEST(HudShapeCacheTest, TheKeyTakesEverythingThatDecidesTheTriangles)
{
    HudShapeList list;
    list.points = {{0, 0}, {5, 0}, {5, 5}, {0, 5}};
    list.contourCounts = {4};
    HudShape base;
    base.kind = HudShape::filledContours;
    base.pointCount = 4;
    base.contourCount = 1;
    const HudShapeKey key = hudShapeKey(list, base, 1.0f, 2.0f, 3.0f);
    struct Case {
        const char* name;
        void (*change)(HudShapeList&, HudShape&, float&);
        bool same;
    };
    const Case cases[] = {
        {"nothing", [](HudShapeList&, HudShape&, float&) {}, true},
        {"blend", [](HudShapeList&, HudShape& s, float&) { s.style.blend = 2; }, true},
        {"glow", [](HudShapeList&, HudShape& s, float&) { s.style.glow = 1; }, true},
        {"the place", [](HudShapeList&, HudShape&, float& x) { x = 1.5f; }, false},
        {"the style's width", [](HudShapeList&, HudShape& s, float&) { s.style.width = 2.0f; }, false},
        {"the minimum width", [](HudShapeList&, HudShape& s, float&) { s.minWidth = 1.0f; }, false},
        {"the miter limit", [](HudShapeList&, HudShape& s, float&) { s.style.miterLimit = 9.0f; }, false},
        {"the kind", [](HudShapeList&, HudShape& s, float&) { s.kind = HudShape::filledPath; }, false},
        {"closed", [](HudShapeList&, HudShape& s, float&) { s.closed = true; }, false},
        {"the rule", [](HudShapeList&, HudShape& s, float&) { s.evenOdd = true; }, false},
        {"the join", [](HudShapeList&, HudShape& s, float&) { s.style.join = 1; }, false},
        {"the cap", [](HudShapeList&, HudShape& s, float&) { s.style.cap = 2; }, false},
        {"the alpha", [](HudShapeList&, HudShape& s, float&) { s.style.alpha = 3; }, false},
        {"a point", [](HudShapeList& l, HudShape&, float&) { l.points[2].y = 5.5f; }, false},
        {"a contour count", [](HudShapeList& l, HudShape&, float&) { l.contourCounts[0] = 3; }, false},
    };
    for (const Case& c : cases) {
        HudShapeList changedList = list;
        HudShape changed = base;
        float x = 1.0f;
        c.change(changedList, changed, x);
        const HudShapeKey other = hudShapeKey(changedList, changed, x, 2.0f, 3.0f);
        EXPECT_EQ(other.first == key.first && other.second == key.second, c.same) << c.name;
        EXPECT_EQ(other.first == key.first, c.same) << c.name;
    }
}

TEST(HudShapeCacheTest, AgesOutShapesUnusedForMoreThan240Frames)
{
    struct Case {
        uint32_t idle;
        bool kept;
    };
    const Case cases[] = {{0, true}, {239, true}, {240, true}, {241, false}, {1000, false}};
    for (const Case& c : cases) {
        HudShapeCache cache;
        cache.frame = 64 * 10 - 1;
        const uint32_t now = cache.frame + 1;
        cache.frame = now - c.idle;
        cache.store({1, 2}, std::vector<HudVertex>(3));
        cache.frame = 64 * 10 - 1;
        HudGeometry g;
        buildHudGeometry(Shapes().list, 0.0f, 0.0f, 1.0f, g, &cache);
        EXPECT_EQ(cache.frame, now);
        EXPECT_EQ(cache.entries.size(), c.kept ? 1u : 0u) << "idle " << c.idle;
        EXPECT_EQ(cache.vertexTotal, c.kept ? 3u : 0u) << "idle " << c.idle;
    }
    // Between the aging frames nothing goes.
    HudShapeCache cache;
    cache.store({1, 2}, std::vector<HudVertex>(3));
    cache.frame = 1000;
    HudGeometry g;
    buildHudGeometry(Shapes().list, 0.0f, 0.0f, 1.0f, g, &cache);
    EXPECT_EQ(cache.entries.size(), 1u);
}

TEST(HudShapeCacheTest, EmptiedWhenItPassesItsVertexLimit)
{
    for (const uint64_t held : {HudShapeCache::maxVertices - 3, HudShapeCache::maxVertices - 2}) {
        HudShapeCache cache;
        cache.store({1, 2}, std::vector<HudVertex>(held));
        Shapes shapes;
        shapes.triangle(0);
        HudGeometry g;
        buildHudGeometry(shapes.list, 0.0f, 0.0f, 1.0f, g, &cache);
        const bool over = held + 3 > HudShapeCache::maxVertices;
        EXPECT_EQ(cache.entries.size(), over ? 0u : 2u) << held + 3 << " vertices";
        EXPECT_EQ(cache.vertexTotal, over ? 0u : held + 3);
        EXPECT_EQ(g.vertices.size(), 3u) << "the frame is drawn either way";
    }
}

// Twice the area a fill shape's triangles must cover, computed from its own points.
double shapeArea(const HudShapeList& list, const HudShape& shape, float originX, float originY, float scale)
{
    std::vector<HudPoint> points;
    for (uint32_t i = 0; i < shape.pointCount; ++i) {
        const HudPoint& p = list.points[shape.firstPoint + i];
        points.push_back({scale * p.x + originX, scale * p.y + originY});
    }
    std::vector<uint32_t> counts = {shape.pointCount};
    if (shape.kind == HudShape::filledContours)
        counts.assign(list.contourCounts.begin() + shape.firstContour,
                      list.contourCounts.begin() + shape.firstContour + shape.contourCount);
    // A single polygon is simple: either rule gives its area.
    return test::ruleArea(points, counts, shape.evenOdd, 2000);
}

TEST(HudGeometryBuilderTest, TheRaceHudTessellatesToItsShapesArea)
{
    test::RaceHudPainting painting;
    for (const float width : {320.0f, 427.0f}) {
        HudCanvas canvas(width, 1.0f, 0.0f, 0.0f, 3.0f);
        ASSERT_TRUE(painting.paint(canvas));
        const HudShapeList& list = canvas.shapeList();
        const float originX = 16.0f;
        const float originY = 8.0f;
        const float scale = 3.0f;
        HudShapeCache cache;
        HudGeometry whole;
        buildHudGeometry(list, originX, originY, scale, whole, &cache);
        EXPECT_GT(whole.strokes, 0);
        EXPECT_GT(whole.fills, 10);
        EXPECT_EQ(cache.misses, uint64_t(whole.strokes + whole.fills));

        int fills = 0;
        for (const HudShape& shape : list.shapes) {
            HudShapeList one = list;
            one.shapes = {shape};
            HudGeometry g;
            buildHudGeometry(one, originX, originY, scale, g, nullptr);
            for (const HudVertex& v : g.vertices) {
                ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
                EXPECT_GE(v.x, float(whole.canvasX0) - 8.0f);
                EXPECT_LE(v.x, float(whole.canvasX1) + 8.0f);
            }
            if (shape.kind == HudShape::strokedPath)
                continue;
            ++fills;
            const double expected = shapeArea(list, shape, originX, originY, scale);
            EXPECT_NEAR(test::totalArea(g.vertices), expected, 0.5 + expected * 2e-3)
                << "width " << width << ", shape " << fills;
            for (std::size_t t = 0; t < g.vertices.size() / 3; ++t)
                EXPECT_GE(test::signedDoubleArea(g.vertices, t), -1e-3)
                    << "width " << width << ", shape " << fills << ": triangle " << t << " inverted";
        }
        EXPECT_EQ(fills, whole.fills);
    }
}

} // namespace
} // namespace qv
