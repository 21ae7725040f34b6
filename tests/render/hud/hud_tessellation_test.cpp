#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "render/hud/hud_tessellation.h"
#include "render/hud/hud_test_geometry.h"

namespace qv {
namespace {

using test::ruleArea;
using test::signedDoubleArea;
using test::totalArea;

constexpr double pi = 3.14159265358979323846;

double polygonArea(const std::vector<HudPoint>& p)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const HudPoint& a = p[i];
        const HudPoint& b = p[(i + 1) % p.size()];
        sum += double(a.x) * b.y - double(a.y) * b.x;
    }
    return std::fabs(sum) / 2.0;
}

std::size_t triangles(const HudGeometry& g)
{
    return g.vertices.size() / 3;
}

TEST(HudArcTest, StepsKeepTheChordWithinAQuarterPixel)
{
    struct Case {
        float radius;
        std::size_t innerPoints;
    };
    // Radius 0.3 is taken as 0.5: 120-degree steps, two for a half circle.
    const Case cases[] = {{0.3f, 1}, {0.5f, 1}, {10.0f, 7}, {100.0f, 22}};
    for (const Case& c : cases) {
        std::vector<HudPoint> out;
        hudArcPoints({5.0f, 5.0f}, c.radius, {0.0f, 1.0f}, {0.0f, -1.0f}, out);
        EXPECT_EQ(out.size(), c.innerPoints) << "radius " << c.radius;
        for (const HudPoint& p : out)
            EXPECT_NEAR(std::hypot(p.x - 5.0f, p.y - 5.0f), c.radius, 1e-4f);
    }
}

TEST(HudArcTest, TurnsTheShortWayAndLeavesOutTheEnds)
{
    std::vector<HudPoint> out = {{-1.0f, -1.0f}};
    hudArcPoints({0.0f, 0.0f}, 50.0f, {1.0f, 0.0f}, {0.0f, -1.0f}, out);
    ASSERT_GT(out.size(), 2u);
    EXPECT_EQ(out[0].x, -1.0f) << "appends to what is there";
    for (std::size_t i = 1; i < out.size(); ++i) {
        EXPECT_GT(out[i].x, 0.0f);
        EXPECT_LT(out[i].y, 0.0f) << "a quarter turn towards -y, not three quarters the other way";
    }
    std::vector<HudPoint> same;
    hudArcPoints({0.0f, 0.0f}, 50.0f, {1.0f, 0.0f}, {1.0f, 0.0f}, same);
    EXPECT_TRUE(same.empty());
}

struct StrokeCase {
    const char* name;
    std::vector<HudPoint> points;
    bool closed;
    uint8_t join;
    uint8_t cap;
    float miterLimit;
    std::size_t triangles;
    // The area the stroke covers; negative where its triangles overlap by design.
    double area;
    // The covered x range; skipped when both are 0.
    float minX;
    float maxX;
};

const double roundCaps = 20.0 + 2.0 * 1.5 * std::sin(pi / 3.0);
// The round join of the right angle: the bodies of the bevel and the fan from the inner point.
const double roundJoin =
    38.0 +
    polygonArea({{9.0f, 1.0f}, {10.0f, -1.0f}, {10.0f + float(std::sqrt(0.5)), -float(std::sqrt(0.5))}, {11.0f, 0.0f}});

TEST(HudStrokeTest, JoinsAndCapsOnATableOfPolylines)
{
    const std::vector<HudPoint> line = {{0, 0}, {10, 0}};
    const std::vector<HudPoint> corner = {{0, 0}, {10, 0}, {10, 10}};
    const std::vector<HudPoint> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const std::vector<HudPoint> back = {{0, 0}, {10, 0}, {0, 0}};
    const StrokeCase cases[] = {
        {"two points, butt caps", line, false, 0, 0, 4.0f, 2, 20.0, 0.0f, 10.0f},
        {"two points, square caps", line, false, 0, 1, 4.0f, 2, 24.0, -1.0f, 11.0f},
        {"two points, round caps", line, false, 0, 2, 4.0f, 2 + 3 + 3, roundCaps, 0.0f, 0.0f},
        {"an unknown cap butts", line, false, 0, 7, 4.0f, 2, 20.0, 0.0f, 10.0f},
        {"three collinear points", {{0, 0}, {5, 0}, {10, 0}}, false, 0, 0, 4.0f, 4, 20.0, 0.0f, 10.0f},
        {"right angle, miter past limit 1 bevels", corner, false, 0, 0, 1.0f, 5, 39.5, 0.0f, 11.0f},
        {"right angle, miter within limit 2", corner, false, 0, 0, 2.0f, 4, 40.0, 0.0f, 11.0f},
        {"right angle, bevel", corner, false, 2, 0, 2.0f, 5, 39.5, 0.0f, 11.0f},
        {"right angle, round", corner, false, 1, 0, 2.0f, 6, roundJoin, 0.0f, 11.0f},
        {"closed square, miter", square, true, 0, 0, 2.0f, 8, 80.0, -1.0f, 11.0f},
        {"closed square given its first point again",
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}},
         true,
         0,
         1,
         2.0f,
         8,
         80.0,
         -1.0f,
         11.0f},
        {"closed square, bevel", square, true, 2, 0, 2.0f, 12, 78.0, -1.0f, 11.0f},
        {"closed path of two points is open", line, true, 0, 0, 2.0f, 2, 20.0, 0.0f, 10.0f},
        {"turning back, round join", back, false, 1, 0, 2.0f, 4 + 3, -1.0, 0.0f, 0.0f},
        {"turning back, miter join", back, false, 0, 0, 2.0f, 4, -1.0, 0.0f, 0.0f},
        {"turning back, bevel join", back, false, 2, 0, 2.0f, 4, -1.0, 0.0f, 0.0f},
        {"repeated points collapse",
         {{0, 0}, {0, 0}, {10, 0}, {10, 0.00001f}},
         false,
         0,
         0,
         2.0f,
         2,
         20.0,
         0.0f,
         10.0f},
        {"one point draws nothing", {{3, 3}, {3, 3.00001f}}, false, 0, 2, 2.0f, 0, 0.0, 0.0f, 0.0f},
    };
    for (const StrokeCase& c : cases) {
        HudGeometry g;
        HudTriangleWriter writer{g, 0x11223344u};
        strokeHudPath(c.points, c.closed, 1.0f, c.join, c.cap, c.miterLimit, writer);
        EXPECT_EQ(triangles(g), c.triangles) << c.name;
        if (c.area >= 0.0) {
            EXPECT_NEAR(totalArea(g.vertices), c.area, 1e-3) << c.name;
        }
        if (c.minX != 0.0f || c.maxX != 0.0f) {
            float low = 1e9f, high = -1e9f;
            for (const HudVertex& v : g.vertices) {
                low = std::min(low, v.x);
                high = std::max(high, v.x);
            }
            EXPECT_FLOAT_EQ(low, c.minX) << c.name;
            EXPECT_FLOAT_EQ(high, c.maxX) << c.name;
        }
        for (const HudVertex& v : g.vertices) {
            EXPECT_EQ(v.colour, 0x11223344u) << c.name;
            EXPECT_EQ(v.u, 0.0f);
            EXPECT_EQ(v.v, 0.0f);
        }
    }
}

TEST(HudStrokeTest, MiterCornersMeetAtTheMiterPoint)
{
    HudGeometry g;
    HudTriangleWriter writer{g, 0};
    strokeHudPath({{0, 0}, {10, 0}, {10, 10}}, false, 1.0f, 0, 0, 2.0f, writer);
    ASSERT_EQ(triangles(g), 4u);
    // The first segment's body: A, C, D then A, D, B; its outer end corner D is the miter point.
    EXPECT_FLOAT_EQ(g.vertices[1].x, 9.0f) << "inner corner";
    EXPECT_FLOAT_EQ(g.vertices[1].y, 1.0f);
    EXPECT_FLOAT_EQ(g.vertices[2].x, 11.0f) << "outer corner at the miter point";
    EXPECT_FLOAT_EQ(g.vertices[2].y, -1.0f);
}

TEST(HudStrokeTest, RoundCapsBulgeAwayFromTheLine)
{
    HudGeometry g;
    HudTriangleWriter writer{g, 0};
    strokeHudPath({{0, 0}, {0, 10}}, false, 4.0f, 0, 2, 4.0f, writer);
    float low = 1e9f, high = -1e9f;
    for (const HudVertex& v : g.vertices) {
        low = std::min(low, v.y);
        high = std::max(high, v.y);
    }
    EXPECT_LT(low, -3.5f);
    EXPECT_GT(high, 13.5f);
}

TEST(HudPolygonFillTest, ClockwiseGivesTheSameTrianglesAsCounterClockwise)
{
    const std::vector<HudPoint> ccw = {{0, 0}, {8, 0}, {8, 8}, {4, 3}, {0, 8}};
    std::vector<HudPoint> cw(ccw.rbegin(), ccw.rend());
    HudGeometry a, b;
    HudTriangleWriter wa{a, 1}, wb{b, 1};
    fillHudPolygon(ccw, wa);
    fillHudPolygon(cw, wb);
    ASSERT_EQ(a.vertices.size(), b.vertices.size());
    for (std::size_t i = 0; i < a.vertices.size(); ++i) {
        EXPECT_EQ(a.vertices[i].x, b.vertices[i].x);
        EXPECT_EQ(a.vertices[i].y, b.vertices[i].y);
    }
}

bool covers(const HudGeometry& g, std::size_t t, HudPoint q)
{
    const HudVertex* v = &g.vertices[3 * t];
    double s[3];
    for (int i = 0; i < 3; ++i) {
        const HudVertex& a = v[i];
        const HudVertex& b = v[(i + 1) % 3];
        s[i] = double(b.x - a.x) * (q.y - a.y) - double(b.y - a.y) * (q.x - a.x);
    }
    return (s[0] >= 0 && s[1] >= 0 && s[2] >= 0) || (s[0] <= 0 && s[1] <= 0 && s[2] <= 0);
}

TEST(HudPolygonFillTest, ConcaveAndHoledPolygons)
{
    struct Case {
        const char* name;
        std::vector<HudPoint> points;
        HudPoint outside;
    };
    const Case cases[] = {
        {"an L of six points", {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}}, {15, 15}},
        {"a comb",
         {{0, 0}, {30, 0}, {30, 20}, {25, 20}, {25, 5}, {20, 5}, {20, 20}, {10, 20}, {10, 5}, {5, 5}, {5, 20}, {0, 20}},
         {22.5f, 15}},
        {"a square with a square hole reached by a slit",
         {{0, 0},
          {30, 0},
          {30, 30},
          {0, 30},
          {0, 15.01f},
          {10, 15.01f},
          {10, 20},
          {20, 20},
          {20, 10},
          {10, 10},
          {10, 15},
          {0, 15}},
         {15, 15}},
    };
    for (const Case& c : cases) {
        HudGeometry g;
        HudTriangleWriter writer{g, 0};
        fillHudPolygon(c.points, writer);
        EXPECT_EQ(triangles(g), c.points.size() - 2) << c.name;
        EXPECT_NEAR(totalArea(g.vertices), polygonArea(c.points), 1e-2) << c.name;
        for (std::size_t t = 0; t < triangles(g); ++t) {
            EXPECT_GE(signedDoubleArea(g.vertices, t), -1e-6) << c.name << ": triangle " << t << " inverted";
            EXPECT_FALSE(covers(g, t, c.outside)) << c.name << ": triangle " << t << " covers the notch";
        }
    }
}

TEST(HudPolygonFillTest, DegeneratePolygonsDrawNothing)
{
    const std::vector<std::vector<HudPoint>> cases = {{},
                                                      {{1, 1}},
                                                      {{1, 1}, {2, 2}},
                                                      {{1, 1}, {2, 2}, {1, 1}},
                                                      {{0, 0}, {0, 0.00001f}, {5, 5}}};
    for (const auto& points : cases) {
        HudGeometry g;
        HudTriangleWriter writer{g, 0};
        fillHudPolygon(points, writer);
        EXPECT_TRUE(g.vertices.empty()) << points.size() << " points";
    }
}

struct ContourCase {
    const char* name;
    std::vector<HudPoint> points;
    std::vector<uint32_t> counts;
    bool evenOdd;
    double area;
};

std::vector<HudPoint> joined(std::vector<HudPoint> a, const std::vector<HudPoint>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(HudContourFillTest, RulesOnNestedAndCrossingContours)
{
    const std::vector<HudPoint> outer = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const std::vector<HudPoint> inner = {{3, 3}, {7, 3}, {7, 7}, {3, 7}};
    const std::vector<HudPoint> innerBack(inner.rbegin(), inner.rend());
    std::vector<HudPoint> star;
    for (int i = 0; i < 5; ++i) {
        const double a = 2.0 * pi * (2 * i) / 5.0;
        star.push_back({float(50.0 + 40.0 * std::cos(a)), float(50.0 + 40.0 * std::sin(a))});
    }
    const ContourCase cases[] = {
        {"nested, same way, even-odd", joined(outer, inner), {4, 4}, true, 84.0},
        {"nested, same way, non-zero", joined(outer, inner), {4, 4}, false, 100.0},
        {"nested, opposite ways, non-zero", joined(outer, innerBack), {4, 4}, false, 84.0},
        {"nested, opposite ways, even-odd", joined(outer, innerBack), {4, 4}, true, 84.0},
        {"figure eight", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, {4}, false, 50.0},
        {"a contour past the points is skipped", joined(outer, inner), {4, 10}, false, 100.0},
        {"a star, even-odd", star, {5}, true, -1.0},
        {"a star, non-zero", star, {5}, false, -1.0},
        {"two apart", joined(outer, {{20, 0}, {30, 0}, {30, 5}, {20, 5}}), {4, 4}, false, 150.0},
    };
    for (const ContourCase& c : cases) {
        HudGeometry g;
        HudTriangleWriter writer{g, 0};
        fillHudContours(c.points, c.counts.data(), uint32_t(c.counts.size()), c.evenOdd, writer);
        std::vector<uint32_t> usable;
        std::size_t used = 0;
        for (const uint32_t n : c.counts)
            if (used + n <= c.points.size()) {
                usable.push_back(n);
                used += n;
            }
        const double expected = c.area >= 0.0 ? c.area : ruleArea(c.points, usable, c.evenOdd);
        EXPECT_NEAR(totalArea(g.vertices), expected, expected * 1e-3) << c.name;
        for (std::size_t t = 0; t < triangles(g); ++t)
            EXPECT_GT(signedDoubleArea(g.vertices, t), 0.0) << c.name << ": triangle " << t << " inverted";
    }
}

TEST(HudContourFillTest, NoTrapezoidSpansTheCrossingOfAFigureEight)
{
    HudGeometry g;
    HudTriangleWriter writer{g, 0};
    const uint32_t count = 4;
    fillHudContours({{0, 0}, {10, 10}, {10, 0}, {0, 10}}, &count, 1, true, writer);
    ASSERT_FALSE(g.vertices.empty());
    for (std::size_t t = 0; t < triangles(g); ++t) {
        float low = 1e9f, high = -1e9f;
        for (int i = 0; i < 3; ++i) {
            low = std::min(low, g.vertices[3 * t + i].y);
            high = std::max(high, g.vertices[3 * t + i].y);
        }
        EXPECT_FALSE(low < 5.0f - 1e-3f && high > 5.0f + 1e-3f) << "triangle " << t;
    }
}

TEST(HudContourFillTest, FlatOrSingleEdgesDrawNothing)
{
    const std::vector<HudPoint> flat = {{0, 0}, {5, 0}, {9, 0}};
    const uint32_t count = 3;
    HudGeometry g;
    HudTriangleWriter writer{g, 0};
    fillHudContours(flat, &count, 1, false, writer);
    fillHudContours(flat, nullptr, 0, false, writer);
    EXPECT_TRUE(g.vertices.empty());
}

} // namespace
} // namespace qv
