#include "open_ground_fixture.h"
#include "world/city/plan/polyline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace qv {
namespace {

// Two islands on a plan of 2 km square, parted by a strip of water along x = 0. West: two feet
// of different bridges facing each other 400 m apart. East: two feet meeting square 300 m
// from where their rays cross, and a lone foot 500 m short of the motorway (z 100).
// The link step's clock readings differ from run to run; everything else must not.
void takeTimings(CityPlan& to, const CityPlan& from)
{
    to.stats.linkPrepSeconds = from.stats.linkPrepSeconds;
    to.stats.linkChoiceSeconds = from.stats.linkChoiceSeconds;
}

struct LinkIslands : test::OpenGround {
    LinkIslands() : OpenGround(-1000, 200)
    {
        plan.zoneCount = 2;
        for (uint32_t r = 0; r < plan.rows; ++r)
            for (uint32_t c = 0; c < plan.columns; ++c) {
                const size_t i = size_t(r) * plan.columns + c;
                plan.zones[i] = c < 98 ? 1 : c >= 102 ? 2 : 0;
                if (plan.zones[i] == 0)
                    plan.cellClass[i] = uint8_t(PlanCell::water);
            }
        addFoot(-600, -500, 1, 0, 0, 1);
        addFoot(-200, -500, -1, 0, 1, 1);
        addFoot(600, -800, 0, 1, 2, 2);
        addFoot(900, -500, -1, 0, 3, 2);
        addFoot(300, -400, 0, 1, 4, 2);
    }

    void addFoot(float x, float z, float dirX, float dirZ, int32_t bridge, int32_t zone)
    {
        BridgeFoot foot;
        foot.x = x;
        foot.z = z;
        foot.dirX = dirX;
        foot.dirZ = dirZ;
        foot.width = 20;
        foot.bridge = bridge;
        foot.zone = zone;
        plan.bridgeFeet.push_back(foot);
    }
};

TEST(ExpresswayLinksTest, TwoIslandsGetTheSameRoutesAtAnyThreadCount)
{
    LinkIslands one;
    one.designer.designExpresswayLinks(1);
    one.designer.buildExpressways();
    LinkIslands many;
    many.designer.designExpresswayLinks(16);
    many.designer.buildExpressways();
    EXPECT_GT(one.plan.stats.linkPrepSeconds, 0.0);
    EXPECT_GT(one.plan.stats.linkChoiceSeconds, 0.0);
    takeTimings(many.plan, one.plan);
    EXPECT_EQ(one.plan, many.plan);
    EXPECT_EQ(one.designer.clearance, many.designer.clearance);
    EXPECT_EQ(one.designer.linkProfiles, many.designer.linkProfiles);
    EXPECT_EQ(one.plan.designLines.size(), 4u);
    EXPECT_EQ(one.plan.stats.trumpets, 1u);

    const std::vector<ExpresswayLink>& routes = one.plan.expresswayRoutes;
    ASSERT_EQ(routes.size(), 3u);
    // The facing feet: one straight of 400 m in 25 m steps.
    EXPECT_EQ(routes[0].fromEnd, 0);
    EXPECT_EQ(routes[0].toEnd, 1);
    EXPECT_EQ(routes[0].island, 1);
    EXPECT_EQ(routes[0].direct, 1);
    EXPECT_EQ(routes[0].points.size(), 34u);
    EXPECT_NEAR(routes[0].length, 400, 1e-3);
    EXPECT_NEAR(routes[0].turnDegrees, 0, 1e-3);
    // The square feet: a corner turning 90 degrees, shorter than the two rays.
    EXPECT_EQ(routes[1].fromEnd, 2);
    EXPECT_EQ(routes[1].toEnd, 3);
    EXPECT_EQ(routes[1].island, 2);
    EXPECT_EQ(routes[1].direct, 1);
    EXPECT_NEAR(routes[1].turnDegrees, 90, 0.5);
    EXPECT_LT(routes[1].length, 600);
    EXPECT_EQ(routes[1].points[routes[1].points.size() - 2], 900);
    EXPECT_EQ(routes[1].points.back(), -500);
    // The lone foot: a spur on to the motorway with a trumpet's orientation.
    EXPECT_EQ(routes[2].fromEnd, 4);
    EXPECT_EQ(routes[2].toEnd, -1);
    EXPECT_EQ(routes[2].spur, 1);
    EXPECT_EQ(routes[2].targetLine, 0);
    EXPECT_NE(routes[2].orientation, 0);
    EXPECT_NEAR(routes[2].points.back(), 100, 1e-3);

    for (const BridgeFoot& foot : one.plan.bridgeFeet) {
        EXPECT_EQ(foot.eligible, 1);
        EXPECT_EQ(foot.stubLength, 250);
    }
}

TEST(ExpresswayLinksTest, FacingFeetAcrossTheTitlesBuildingsGoUnderThem)
{
    // One island without the motorway, a row of the title's buildings from x -420 to -380 across
    // it; feet facing each other 600 m apart either side find no shape, route or spur, and are
    // joined under the buildings, 2 m either side of them, at the tunnel's full depth. The same
    // on one thread and on sixteen, tunnel and all.
    const auto lay = [](unsigned threads, uint32_t firstColumn) {
        auto f = std::make_unique<LinkIslands>();
        f->plan.bridgeFeet.clear();
        f->plan.designLines.clear();
        f->designer.indexMotorway();
        f->plan.zones.assign(200 * 200, 1);
        f->plan.cellClass.assign(200 * 200, uint8_t(PlanCell::land));
        for (uint32_t r = 0; r < 200; ++r)
            for (uint32_t c = firstColumn; c < firstColumn + 4; ++c)
                f->plan.cellClass[r * 200 + c] = uint8_t(PlanCell::built);
        f->addFoot(-700, 0, 1, 0, 0, 1);
        f->addFoot(-100, 0, -1, 0, 1, 1);
        f->designer.designExpresswayLinks(threads);
        f->designer.buildExpressways();
        return f;
    };
    const auto one = lay(1, 58);
    const auto many = lay(16, 58);
    takeTimings(many->plan, one->plan);
    EXPECT_EQ(one->plan, many->plan);
    ASSERT_EQ(one->plan.expresswayRoutes.size(), 1u);
    const ExpresswayLink& route = one->plan.expresswayRoutes[0];
    EXPECT_EQ(route.underStretch, std::vector<float>({278, 320}));
    EXPECT_EQ(route.tunnelDepth, 7);
    EXPECT_EQ(route.direct, 1);
    EXPECT_EQ(one->plan.stats.linksUnderBuildings, 1u);
    EXPECT_EQ(one->plan.stats.linksTooShallow, 0u);
    EXPECT_GT(one->designer.linkTunnelKm[0], 0.04f);

    // The buildings 50 m from a foot: a tunnel could go no deeper than 48 m of the least grade
    // (3.1 m), short of its height and cover, so no link is laid and it is counted.
    const auto shallow = lay(1, 35);
    EXPECT_TRUE(shallow->plan.expresswayRoutes.empty());
    EXPECT_EQ(shallow->plan.stats.linksUnderBuildings, 0u);
    EXPECT_EQ(shallow->plan.stats.linksTooShallow, 1u);
}

TEST(ExpresswayLinksTest, StubsEndShortOfTheLandsEdge)
{
    // A foot facing the water strip: the stub ends 30 m short of the first wet cell, and a foot
    // that meets water within 30 m, or stands on no island, is not eligible.
    struct Case {
        const char* name;
        float x;
        int32_t zone;
        float stub;
        uint8_t eligible;
    };
    const std::vector<Case> cases = {
        {"water 180 m ahead", -200, 1, 150, 1},
        {"water 40 m ahead", -60, 1, 10, 0},
        {"on no island", -200, 0, 150, 0},
    };
    for (const Case& c : cases) {
        LinkIslands f;
        f.plan.bridgeFeet.clear();
        f.addFoot(c.x, -500, 1, 0, 0, c.zone);
        f.designer.designExpresswayLinks(1);
        EXPECT_EQ(f.plan.bridgeFeet[0].stubLength, c.stub) << c.name;
        EXPECT_EQ(f.plan.bridgeFeet[0].eligible, c.eligible) << c.name;
        EXPECT_EQ(f.plan.bridgeFeet[0].endKind, uint8_t(PlanCell::water)) << c.name;
    }
}

TEST(ExpresswayLinksTest, NoFeetLeavesNoRoutes)
{
    LinkIslands f;
    f.plan.bridgeFeet.clear();
    f.plan.expresswayRoutes.resize(2);
    f.designer.designExpresswayLinks(4);
    EXPECT_TRUE(f.plan.expresswayRoutes.empty());
    EXPECT_EQ(f.designer.clearance, std::vector<float>(200 * 200, 1000)); // not rebuilt
}

TEST(ExpresswayLinksTest, SmoothingPullsPathsStraightAndRoundsCorners)
{
    // A zig-zag in the open pulls to its two ends; an L with a held end keeps its corner as an
    // arc of 90 degrees that leaves 25 m straight at either end.
    LinkIslands f;
    std::vector<float> zig = {-900, -900, -850, -850, -800, -900, -750, -850, -700, -900};
    f.designer.smoothLink(zig, 10, false);
    EXPECT_EQ(zig, std::vector<float>({-900, -900, -700, -900}));

    std::vector<float> bend = {-900, -900, -600, -900, -600, -600};
    f.designer.smoothLink(bend, 10, true);
    EXPECT_NEAR(totalTurnDegrees(bend), 90, 1e-2);
    EXPECT_EQ(bend[0], -900);
    EXPECT_EQ(bend.back(), -600);
    EXPECT_GT(bend.size(), 8u);
    EXPECT_LT(polylineLength(bend), 600);
}

} // namespace
} // namespace qv
