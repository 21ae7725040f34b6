#include "open_ground_fixture.h"
#include "world/city/design/foot_cost_field.h"
#include "world/city/design/spur_search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace qv {
namespace {

// The motorway on a plan of 2 km square about the origin, with the spur search over it.
struct SearchFixture : test::OpenGround {
    std::vector<ZoneWindow> windows;
    SpurSearch search{designer, windows, tests, {}};

    SearchFixture() : OpenGround(-1000, 200) {}

    void addFoot(float x, float z, float dirX, float dirZ, float stub)
    {
        BridgeFoot foot;
        foot.x = x;
        foot.z = z;
        foot.dirX = dirX;
        foot.dirZ = dirZ;
        foot.width = 20;
        foot.zone = 1;
        foot.stubLength = stub;
        plan.bridgeFeet.push_back(foot);
    }
};

TEST(SpurSearchTest, TurtleShapesFindTheMotorwayAhead)
{
    // Without a zone window only the turtle's shapes are tried: the bare one and, for a stub
    // of 250 m, 36 turning ones; a stub under 30 m turns no shape. Straight ahead is the
    // shortest, 390 m.
    const float oblique = 44 * std::numbers::pi_v<float> / 180;
    struct Case {
        const char* name;
        float dirX;
        float dirZ;
        float stub;
        bool found;
        uint32_t shapes;
        uint32_t tooOblique;
    };
    const std::vector<Case> cases = {
        {"straight ahead", 0, 1, 250, true, 37, 0},
        {"a short stub", 0, 1, 20, true, 1, 0},
        {"meeting it at 44 degrees", std::cos(oblique), std::sin(oblique), 20, false, 1, 1},
    };
    for (const Case& c : cases) {
        SearchFixture f;
        f.addFoot(-300, -290, c.dirX, c.dirZ, c.stub);
        SpurCounters counters;
        const SpurResult r = f.search.searchFoot(0, counters);
        EXPECT_EQ(r.found, c.found) << c.name;
        EXPECT_EQ(counters.shapesTried, c.shapes) << c.name;
        if (c.stub < 30) {
            EXPECT_EQ(counters.tooOblique, c.tooOblique) << c.name;
        }
        EXPECT_EQ(counters.candidatesListed, 0u) << c.name;
        if (!c.found)
            continue;
        EXPECT_NEAR(r.cost, 390, 1e-3) << c.name;
        EXPECT_EQ(r.target, 0) << c.name;
        EXPECT_FLOAT_EQ(r.along, 200) << c.name;
        EXPECT_NE(r.orientation, 0) << c.name;
        ASSERT_EQ(r.polyline.size(), 34u) << c.name; // the foot and 16 steps of 24.4 m
        EXPECT_NEAR(r.polyline.back(), 100, 1e-3) << c.name;
    }
}

TEST(SpurSearchTest, ACandidateFromTheCostFieldWhenNoShapeMeetsATarget)
{
    // A foot heading along the motorway meets nothing ahead; its cost field over a window of
    // the whole plan (50 x 50 cells of 40 m, all of weight 1) prices a candidate either side
    // of every 100 m of the motorway. The cheapest starts its 280 m approach three cells
    // straight ahead of the foot's cell, at (-300, -180).
    SearchFixture f;
    f.addFoot(-300, -290, 1, 0, 20);
    ZoneWindow window;
    window.width = window.height = 50;
    window.zone = 1;
    window.weights.assign(2500, 1);
    window.halfWidth = 14;
    window.feet.resize(1);
    window.feet[0].foot = 0;
    window.feet[0].startCell = 17 * 50 + 17;
    static_cast<void>(
        footCostField(f.designer, window, window.feet[0].startCell, window.feet[0].cost, window.feet[0].predecessor));
    f.windows = {window};
    SpurCounters counters;
    const SpurResult r = f.search.searchFoot(0, counters);

    EXPECT_EQ(counters.shapesTried, 1u);
    EXPECT_EQ(counters.noTarget, 1u);
    EXPECT_EQ(counters.candidatesListed, 20u); // ten samples: the line's end is not one
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.target, 0);
    EXPECT_FLOAT_EQ(r.along, 200);
    EXPECT_NE(r.orientation, 0);
    // The foot, its stub, the cells between, the approach's start and the motorway.
    EXPECT_EQ(r.polyline, std::vector<float>({-300, -290, -280, -290, -300, -260, -300, -220, -300, -180, -300, 100}));
    EXPECT_NEAR(r.cost, 20 + std::hypot(20.0, 30.0) + 40 + 40 + 280, 1e-3);
}

TEST(SpurSearchTest, AFootsPathFollowsItsField)
{
    // A window of four cells of 40 m in a row; the field leads from cell 3 back to the foot's
    // cell 0. The path runs from the foot over its stub and the cells between to cell 3, or on
    // to another foot.
    SearchFixture f;
    f.params.spurCellMultiple = 4;
    f.addFoot(-1000, -980, 1, 0, 200);
    f.addFoot(-800, -980, -1, 0, 10);
    ZoneWindow window;
    window.width = 4;
    window.height = 1;
    window.halfWidth = 14;
    window.feet.resize(2);
    window.feet[0] = {0, 0, {}, {-1, 0, 1, 2}};
    window.feet[1].foot = 1;
    int refined = 0;
    bool endHeld = false;
    const PathRefiner refine = [&](std::vector<float>&, float halfWidth, bool held) {
        EXPECT_EQ(halfWidth, 14);
        ++refined;
        endHeld = held;
    };
    EXPECT_EQ(footPath(f.designer, window, 0, 3, nullptr, refine),
              std::vector<float>({-1000, -980, -880, -980, -940, -980, -900, -980, -860, -980}));
    EXPECT_FALSE(endHeld);
    EXPECT_EQ(footPath(f.designer, window, 0, 3, &window.feet[1], refine),
              std::vector<float>({-1000, -980, -880, -980, -940, -980, -900, -980, -810, -980, -800, -980}));
    EXPECT_TRUE(endHeld);
    EXPECT_EQ(refined, 2);
    EXPECT_EQ(footPath(f.designer, window, 0, -1, nullptr, {}), std::vector<float>({-1000, -980, -880, -980}));
}

} // namespace
} // namespace qv
