#include "open_ground_fixture.h"
#include "world/city/design/spur_tests.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace qv {
namespace {

// The motorway over water at x 200 and 300 on a plan of 1 km square about the origin.
struct SpurFixture : test::OpenGround {
    SpurFixture() : OpenGround(-500, 100, {200, 300}) {}

    void addRoute(std::vector<float> points)
    {
        ExpresswayLink route;
        route.points = std::move(points);
        plan.expresswayRoutes.push_back(route);
    }
};

TEST(SpurTestsTest, ARayFindsTheNearestTarget)
{
    struct Case {
        const char* name;
        std::vector<std::vector<float>> routes;
        float dirZ;
        bool found;
        SpurHit hit;
    };
    const std::vector<Case> cases = {
        {"the motorway", {}, 1, true, {100, 0}},
        {"a route as far as the motorway", {{-50, 100, 50, 100}}, 1, true, {100, 0}},
        {"a nearer route", {{-50, 100, 50, 100}, {-50, 50, 50, 50}}, 1, true, {50, -3}},
        {"nothing within reach", {{-50, 50, 50, 50}}, -1, false, {3000, -1}},
    };
    for (const Case& c : cases) {
        SpurFixture f;
        for (const std::vector<float>& r : c.routes)
            f.addRoute(r);
        SpurHit hit;
        EXPECT_EQ(f.tests.castForTarget(0, 0, 0, c.dirZ, 3000, hit), c.found) << c.name;
        EXPECT_FLOAT_EQ(hit.distance, c.hit.distance) << c.name;
        EXPECT_EQ(hit.target, c.hit.target) << c.name;
    }
}

TEST(SpurTestsTest, TheFrameOfARouteAndOfALine)
{
    SpurFixture f;
    f.addRoute({0, 0, 100, 0, 100, 100});
    const TargetFrame route = f.tests.targetFrameAt(-2, 120, 50);
    EXPECT_EQ(std::vector<float>({route.tx, route.tz, route.along, route.length}),
              std::vector<float>({0, 1, 150, 200}));
    const TargetFrame line = f.tests.targetFrameAt(0, 0, 90);
    EXPECT_EQ(std::vector<float>({line.tx, line.tz, line.along, line.length}), std::vector<float>({1, 0, 500, 1000}));
}

TEST(SpurTestsTest, FeetKeepTheirSpacing)
{
    struct Case {
        const char* name;
        int32_t target;
        float along;
        std::vector<std::pair<int32_t, float>> laid;
        std::vector<std::pair<int32_t, float>> lineFeet;
        bool allowed;
    };
    const std::vector<Case> cases = {
        {"a route's end margin", -2, 260, {}, {}, false},
        {"past the end margin", -2, 261, {}, {}, true},
        {"the route's far end margin", -2, 740, {}, {}, false},
        {"a spur laid 300 m away", -2, 300, {{-2, 600}}, {}, false},
        {"a spur laid on another target", -2, 300, {{0, 300}}, {}, true},
        {"the line over water", 0, 800, {}, {}, false},
        {"the line at grade", 0, 100, {}, {}, true},
        {"a foot of the line 300 m away", 0, 100, {}, {{0, 400}}, false},
    };
    for (const Case& c : cases) {
        SpurFixture f;
        f.addRoute({0, -400, 1000, -400});
        f.laidSpurs = c.laid;
        f.lineFeet = c.lineFeet;
        EXPECT_EQ(f.tests.footSpacingAllows(c.target, c.along, 1000), c.allowed) << c.name;
    }
}

TEST(SpurTestsTest, CrossingsAndRunsAlongRoutesNearTheEndsAreLeftOut)
{
    const std::vector<float> spur = {0, -300, 200, -300};
    struct Case {
        const char* name;
        std::vector<float> route;
        bool crosses;
        bool along;
    };
    const std::vector<Case> cases = {
        {"a crossing 5 m from the start", {5, -350, 5, -250}, false, false},
        {"a crossing in the middle", {100, -350, 100, -250}, true, false},
        {"alongside past the end margin", {150, -295, 200, -295}, false, false},
        {"alongside before it", {100, -295, 200, -295}, false, true},
        {"near but across", {50, -295, 50, -200}, false, false},
    };
    for (const Case& c : cases) {
        SpurFixture f;
        f.addRoute(c.route);
        EXPECT_EQ(f.tests.crossesRoutes(spur, 10), c.crosses) << c.name;
        EXPECT_EQ(f.tests.runsAlongRoutes(spur, 10, 60), c.along) << c.name;
    }
}

TEST(SpurTestsTest, ACorridorNeedsClearanceInItsZone)
{
    struct Case {
        const char* name;
        std::vector<float> polyline;
        float clearance;
        int32_t zone;
        bool clear;
    };
    const std::vector<Case> cases = {
        {"clear", {0, -300, 100, -300}, 1000, 1, true},
        {"too narrow", {0, -300, 100, -300}, 10, 1, false},
        {"another zone", {0, -300, 100, -300}, 1000, 2, false},
        {"shorter than what is skipped", {0, -300, 15, -300}, 0, 2, true},
        {"one point", {0, -300}, 0, 2, true},
    };
    for (const Case& c : cases) {
        SpurFixture f;
        f.designer.clearance.assign(10000, c.clearance);
        EXPECT_EQ(f.tests.corridorClear(c.polyline, c.zone, 15, 8, 8), c.clear) << c.name;
    }
}

TEST(SpurTestsTest, TheTrumpetTakesTheFirstOrientationThatFits)
{
    // A spur coming down z onto a route along x at the origin. Its loop turns towards +x at
    // orientation +1 and reaches (126, -116): another zone there leaves orientation -1.
    struct Case {
        const char* name;
        float clearance;
        bool otherZone;
        int orientation;
    };
    const std::vector<Case> cases = {
        {"open ground", 1000, false, 1},
        {"another zone under the loop", 1000, true, -1},
        {"no clearance: a route has no motorway ground", 0, false, 0},
    };
    for (const Case& c : cases) {
        SpurFixture f;
        f.addRoute({-1000, 0, 1000, 0});
        f.designer.clearance.assign(10000, c.clearance);
        if (c.otherZone)
            f.plan.zones[38 * 100 + 62] = 2;
        EXPECT_EQ(f.tests.interchangeFits(-2, 0, 0, 1, 0, 0, -1, 1, 15), c.orientation) << c.name;
    }
}

} // namespace
} // namespace qv
