#include "world/city/design/city_designer.h"
#include "world/city/plan/polyline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace qv {
namespace {

using Line = std::vector<float>;

TEST(PolylineTest, LengthsPointsAndStretches)
{
    struct Case {
        const char* name;
        Line line;
        float length;
        float s;      // a distance along
        PlanPoint at; // the point there
        float a, b;   // a stretch
        Line stretch;
    };
    const Case cases[] = {
        {"empty", {}, 0, 3, {0, 0}, 0, 5, {}},
        {"one point", {2, 3}, 0, 7, {2, 3}, 0, 5, {}},
        {"behind the start", {0, 0, 10, 0, 10, 5}, 15, -5, {-5, 0}, -3, 4, {0, 0, 4, 0}},
        {"past the end", {0, 0, 10, 0, 10, 5}, 15, 99, {10, 5}, 12, 99, {10, 2, 10, 5}},
        {"zero first segment", {1, 1, 1, 1, 1, 11}, 10, 4, {1, 5}, 0, 10, {1, 1, 1, 11}},
        {"across a corner", {0, 0, 10, 0, 10, 5}, 15, 12, {10, 2}, 5, 12, {5, 0, 10, 0, 10, 2}},
        {"a beyond the length", {0, 0, 10, 0}, 10, 10, {10, 0}, 11, 20, {}},
        {"closed", {0, 0, 4, 0, 4, 3, 0, 0}, 12, 9.5f, {2, 1.5f}, 0, 12, {0, 0, 4, 0, 4, 3, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(polylineLength(c.line), c.length) << c.name;
        const PlanPoint at = polylinePointAt(c.line, c.s);
        EXPECT_NEAR(at.x, c.at.x, 1e-5) << c.name;
        EXPECT_NEAR(at.z, c.at.z, 1e-5) << c.name;
        const Line stretch = polylineStretch(c.line, c.a, c.b);
        ASSERT_EQ(stretch.size(), c.stretch.size()) << c.name;
        for (size_t i = 0; i < stretch.size(); ++i)
            EXPECT_NEAR(stretch[i], c.stretch[i], 1e-5) << c.name << " " << i;
    }
}

TEST(PolylineTest, NearestPointsAndTurns)
{
    EXPECT_EQ(nearestOnPolyline({5, 5}, 0, 0).distance, 1e30f);
    EXPECT_EQ(nearestOnPolyline({5, 5}, 0, 0).along, 0);
    const PolylineNearest n = nearestOnPolyline({0, 0, 10, 0, 10, 10}, 13, 4);
    EXPECT_FLOAT_EQ(n.distance, 3);
    EXPECT_FLOAT_EQ(n.along, 14);
    // Equally near two segments: the first wins.
    EXPECT_FLOAT_EQ(nearestOnPolyline({0, 0, 10, 0, 10, 10}, 12, -2).along, 10);
    EXPECT_FLOAT_EQ(totalTurnDegrees({0, 0, 5, 0, 9, 0}), 0);
    EXPECT_NEAR(totalTurnDegrees({0, 0, 5, 0, 0, 0}), 180, 1e-3);
    EXPECT_NEAR(totalTurnDegrees({0, 0, 5, 0, 5, 5, 5, 5.0005f, 0, 5}), 90, 1e-3);
}

TEST(PolylineTest, TurtleSteps)
{
    PathTurtle turtle{1, 2, 0, 1, {}};
    turtle.straight(10, 4);
    ASSERT_EQ(turtle.polyline.size(), 6u);
    EXPECT_NEAR(turtle.polyline[1], 2 + 10.0f / 3, 1e-5);
    EXPECT_FLOAT_EQ(turtle.z, 12);
    turtle.straight(0.01f, 1);
    turtle.straight(5, 0); // no step: one
    EXPECT_EQ(turtle.polyline.size(), 8u);
    EXPECT_FLOAT_EQ(turtle.z, 17);
}

TEST(PolylineTest, TurtleArcs)
{
    struct Case {
        const char* name;
        float radius;
        float angle;
        size_t points;
        std::vector<float> end; // x, z, heading x, heading z
    };
    const float quarter = std::numbers::pi_v<float> / 2;
    const std::vector<Case> cases = {
        {"a quarter to the left", 100, quarter, 14, {100, 100, 0, 1}},
        {"a quarter to the right", 100, -quarter, 14, {100, -100, 0, -1}},
        {"a short arc takes two points",
         10,
         0.1f,
         2,
         {10 * std::sin(0.1f), 10 - 10 * std::cos(0.1f), std::cos(0.1f), std::sin(0.1f)}},
        {"no angle", 100, 0.000005f, 0, {0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        PathTurtle turtle;
        turtle.arc(c.radius, c.angle, 12);
        EXPECT_EQ(turtle.polyline.size(), 2 * c.points) << c.name;
        const std::vector<float> end = {turtle.x, turtle.z, turtle.headingX, turtle.headingZ};
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(end[i], c.end[i], 1e-3) << c.name << " " << i;
    }
}

TEST(PolylineTest, Simplification)
{
    struct Case {
        const char* name;
        Line line;
        float tolerance;
        Line kept;
    };
    const Case cases[] = {
        {"one point", {1, 2}, 0, {1, 2}},
        {"two points", {1, 2, 3, 4}, 100, {1, 2, 3, 4}},
        {"collinear", {0, 0, 1, 0, 2, 0, 3, 0, 4, 0}, 0.1f, {0, 0, 4, 0}},
        {"exactly at the tolerance", {0, 0, 5, 1, 10, 0}, 1, {0, 0, 10, 0}},
        {"beyond it", {0, 0, 5, 1.01f, 10, 0}, 1, {0, 0, 5, 1.01f, 10, 0}},
        {"closed", {0, 0, 4, 0, 4, 3, 0, 0}, 4.5f, {0, 0, 4, 3, 0, 0}},
        {"two equal peaks", {0, 0, 2, 3, 5, 0, 8, 3, 10, 0}, 1, {0, 0, 2, 3, 5, 0, 8, 3, 10, 0}},
        {"an earlier peak first", {0, 0, 2, 3, 4, 2.9f, 8, 3, 10, 0}, 1, {0, 0, 2, 3, 8, 3, 10, 0}},
    };
    for (const Case& c : cases) {
        Line line = c.line;
        simplifyPolyline(line, c.tolerance);
        EXPECT_EQ(line, c.kept) << c.name;
    }
    Line line3 = {0, 0, 0, 1, 5, 0, 2, 0, 0, 3, 0.5f, 0, 4, 0, 0};
    simplifyPolyline3(line3, 1);
    EXPECT_EQ(line3, (Line{0, 0, 0, 1, 5, 0, 2, 0, 0, 4, 0, 0}));
    Line closed3 = {1, 1, 1, 1, 1, 3, 1, 1, 1};
    simplifyPolyline3(closed3, 1);
    EXPECT_EQ(closed3.size(), 9u);
}

TEST(PolylineTest, DesignLinePointsAndProjections)
{
    DesignLine line;
    line.points = {0, 0, 0, 10, 0, -4, 10, 20, -4};
    DesignLinePoint p;
    ASSERT_TRUE(line.pointAt(2, 10, p));
    EXPECT_FLOAT_EQ(p.x, 5);
    EXPECT_FLOAT_EQ(p.height, -2);
    EXPECT_FLOAT_EQ(p.dirX, 1);
    ASSERT_TRUE(line.pointAt(2, 1000, p)); // past the end: the last point, the last direction
    EXPECT_FLOAT_EQ(p.z, 20);
    EXPECT_FLOAT_EQ(p.dirZ, 1);
    ASSERT_TRUE(line.pointAt(2, -5, p));
    EXPECT_FLOAT_EQ(p.x, 0);
    DesignLine single;
    single.points = {1, 2, 3};
    EXPECT_FALSE(single.pointAt(1, 0, p));

    CityDesignParams params;
    CityPlan plan;
    plan.designLines = {line, single};
    CityDesigner designer(nullptr, nullptr, &params);
    designer.plan = &plan;
    designer.units = 2;
    const CityDesigner::LinePlace left = designer.projectOntoLine(0, 13, 5);
    EXPECT_FLOAT_EQ(left.along, 30);
    EXPECT_FLOAT_EQ(left.side, -1);
    EXPECT_FLOAT_EQ(designer.projectOntoLine(0, 5, 0).side, 1); // on the line
    EXPECT_FLOAT_EQ(designer.projectOntoLine(1, 5, 0).along, 0);
    EXPECT_FLOAT_EQ(designer.projectOntoLine(1, 5, 0).side, 1);
    EXPECT_FLOAT_EQ(designer.lineHeightAt(0, 2.5f, 3), -1);
    EXPECT_FLOAT_EQ(designer.lineHeightAt(1, 2.5f, 3), 0);
}

TEST(PolylineTest, ADesignLinesHeightAtItsNearestPoint)
{
    struct Case {
        const char* what;
        std::vector<float> points; // x, z and height a point
        float x, z, expected;
    };
    const Case cases[] = {
        {"no segment", {1, 1, 7}, 1, 1, 0},
        {"middle of a segment", {0, 0, 10, 10, 0, 20}, 5, 3, 15},
        {"before the first end", {0, 0, 10, 10, 0, 20}, -4, 0, 10},
        {"past the last end", {0, 0, 10, 10, 0, 20}, 14, 1, 20},
        {"the nearer of two segments", {0, 0, 1, 10, 0, 2, 10, 5, 9}, 9, 4, 7.6f},
        {"a tie goes to the first", {0, 0, 1, 10, 0, 1, 10, 2, 2, 0, 2, 3}, 5, 1, 1},
        {"segments of no length", {4, 4, 6, 4, 4, 9, 4, 4, 1}, 1, 1, 6},
    };
    CityDesignParams params;
    CityDesigner designer(nullptr, nullptr, &params);
    for (const Case& c : cases) {
        CityPlan plan;
        plan.designLines.resize(1);
        plan.designLines[0].points = c.points;
        designer.plan = &plan;
        EXPECT_FLOAT_EQ(designer.lineHeightAt(0, c.x, c.z), c.expected) << c.what;
    }
    designer.plan = nullptr;
}

} // namespace
} // namespace qv
