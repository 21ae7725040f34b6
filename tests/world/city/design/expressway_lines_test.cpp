#include "open_ground_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace qv {
namespace {

// Flat ground at height 0 under the motorway along z 100; a spur from the south meets it
// square at x 0, and a link along z -900 runs under the plan file's stretch from 310 m to 500 m.
struct ClimbAndTunnel : test::OpenGround {
    ClimbAndTunnel() : OpenGround(-1000, 200)
    {
        ExpresswayLink spur;
        spur.points = {0, -400, 0, 100};
        spur.targetLine = 0;
        spur.spur = 1;
        spur.orientation = 1;
        spur.length = 500;
        ExpresswayLink link;
        link.points = {-900, -900, -100, -900};
        link.length = 800;
        plan.expresswayRoutes = {spur, link};
        city.undergrounds = {{-590, -900, -400, -900}};
        designer.buildExpressways();
    }

    std::vector<uint32_t> levelCounts(size_t route) const
    {
        std::vector<uint32_t> counts(7, 0);
        for (const uint8_t level : plan.designLines[size_t(designer.linkLine[route])].pointFlags)
            ++counts[level];
        return counts;
    }
};

TEST(ExpresswayLinesTest, ASpurClimbsOverTheRoadItCrosses)
{
    // The spur runs 500 m to the motorway and 242.95 m on past it for its trumpet's ramps, in 31
    // points. Over the motorway its surface stands 8.6 m above the motorway's; the climb to
    // that takes 148.6 m past the 21.65 m the crossing covers, so the points up to 125 m short
    // of it and 145.8 m past it are raised more than 0.5 m.
    ClimbAndTunnel f;
    ASSERT_EQ(f.designer.linkLine, std::vector<int32_t>({1, 2}));
    const DesignLine& line = f.plan.designLines[1];
    ASSERT_EQ(line.points.size(), 31u * 3);
    EXPECT_NEAR(line.length, 742.95, 1e-2);
    EXPECT_EQ(line.expressway, 1);
    const LinkProfile& profile = f.designer.linkProfiles[0];
    EXPECT_NEAR(profile.surface[20], 8.6, 1e-4);
    EXPECT_NEAR(line.points[3 * 20 + 2], -8.6, 1e-4);
    EXPECT_NEAR(profile.surface[0], 0.3, 1e-5);
    EXPECT_NEAR(profile.surface[13], 0.3, 1e-5); // 175 m short of the motorway
    for (size_t k = 14; k < 20; ++k)
        EXPECT_LT(profile.surface[k], profile.surface[k + 1]) << k;
    EXPECT_EQ(f.levelCounts(0), std::vector<uint32_t>({19, 1, 0, 11, 0, 0, 0}));
    // Its trumpet: four ramps reserved beside both roads.
    EXPECT_EQ(f.plan.stats.trumpets, 1u);
    EXPECT_EQ(f.plan.trumpetRamps.size(), 4u);
    EXPECT_EQ(f.plan.stats.expresswaySpurs, 1u);
    EXPECT_EQ(f.plan.stats.expresswayLinks, 1u);
}

TEST(ExpresswayLinesTest, ALinkGoesUnderWhereThePlanFileSays)
{
    // A point is added at 310 m; nine points lie in the tunnel at 7 m under the surface, five
    // before it and four after it in the cuts of the 6.5 % climbs, sixteen at grade.
    ClimbAndTunnel f;
    const DesignLine& line = f.plan.designLines[2];
    EXPECT_EQ(f.plan.expresswayRoutes[1].underStretch, std::vector<float>({310, 500}));
    EXPECT_EQ(f.plan.stats.undergroundStretches, 1u);
    ASSERT_EQ(line.points.size(), 34u * 3);
    EXPECT_FLOAT_EQ(line.points[3 * 13], -590);
    EXPECT_EQ(f.levelCounts(1), std::vector<uint32_t>({16, 0, 0, 0, 0, 9, 9}));
    EXPECT_NEAR(line.points[3 * 13 + 2], 6.7, 1e-4);
    EXPECT_NEAR(f.designer.linkTunnelKm[1], 0.19, 1e-5);
    EXPECT_NEAR(f.plan.stats.tunnelKm, 0.19, 1e-5);
}

// A standing street 10 m wide across the link's line, square to it, at x.
StreetLine streetAcross(float x)
{
    StreetLine street;
    street.points = {x, -1000, x, -800};
    street.width = 10;
    street.live = true;
    return street;
}

TEST(ExpresswayLinesTest, PortalsMovePastTheStreetsBesideThem)
{
    // Streets 20 m and 30 m past the tunnel's end (500 m) carry it past the nearer one's far
    // side, 14 m beyond it; a street 10 m before its start (310 m) brings that back to 286 m.
    // Both climbs have room, so both move and each gets a point of its own. A street 200 m
    // from either portal moves nothing.
    ClimbAndTunnel f;
    f.plan.streets = {streetAcross(-380), streetAcross(-370), streetAcross(-600), streetAcross(-150)};
    f.designer.clearTunnelPortals();
    EXPECT_EQ(f.plan.expresswayRoutes[1].underStretch, std::vector<float>({286, 534}));
    EXPECT_EQ(f.plan.stats.portalsToStreets, 2u);
    const DesignLine& line = f.plan.designLines[2];
    ASSERT_EQ(line.points.size(), 36u * 3);
    EXPECT_FLOAT_EQ(line.points[3 * 12], -614);
    EXPECT_FLOAT_EQ(line.points[3 * 24], -366);
    EXPECT_EQ(f.levelCounts(1), std::vector<uint32_t>({13, 0, 0, 0, 0, 10, 13}));
    EXPECT_NEAR(f.plan.stats.tunnelKm, 0.248, 1e-5);
}

TEST(ExpresswayLinesTest, APortalStaysWithoutRoomToClimb)
{
    // The tunnel ends 40 m short of the line's end; a street just past it would leave 26 m,
    // too little to climb 12 m at 6.5 %, and the line's start is not moved from 0.
    ClimbAndTunnel f;
    f.plan.expresswayRoutes[1].underStretch = {0, 760};
    f.plan.streets = {streetAcross(-130)};
    f.designer.clearTunnelPortals();
    EXPECT_EQ(f.plan.expresswayRoutes[1].underStretch, std::vector<float>({0, 760}));
    EXPECT_EQ(f.plan.stats.portalsToStreets, 0u);
}

TEST(ExpresswayLinesTest, ASpurOntoALaterRouteGetsNoTrumpetOrClimb)
{
    // The spur's target is the link listed after it, whose line is not built yet: its line is
    // the 500 m spur alone, at grade.
    test::OpenGround f(-1000, 200);
    ExpresswayLink spur;
    spur.points = {0, -400, 0, 100};
    spur.targetLine = -3;
    spur.spur = 1;
    spur.orientation = 1;
    ExpresswayLink link;
    link.points = {-900, -900, -100, -900};
    f.plan.expresswayRoutes = {spur, link};
    f.designer.buildExpressways();
    EXPECT_EQ(f.plan.designLines[1].points.size(), 21u * 3);
    EXPECT_EQ(f.designer.linkProfiles[0].raise, std::vector<float>(21, 0));
    EXPECT_EQ(f.plan.stats.trumpets, 0u);
    EXPECT_TRUE(f.plan.trumpetRamps.empty());
}

TEST(ExpresswayLinesTest, NoRoutesSizesTheListsToNothing)
{
    test::OpenGround f(-1000, 200);
    f.designer.linkLine = {4};
    f.designer.buildExpressways();
    EXPECT_TRUE(f.designer.linkLine.empty());
    EXPECT_EQ(f.plan.stats.bridgeFeet, 0u);
    EXPECT_EQ(f.plan.designLines.size(), 1u);
}

} // namespace
} // namespace qv
