#include "designer_fixture.h"
#include "open_ground_fixture.h"
#include "world/city/plan/polyline.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

// A plan of land, side x side cells of 10 m from (0, 0), with the street indexes over it.
struct LandPlan : test::DesignerFixture {
    CityPlan plan;

    explicit LandPlan(uint32_t side = 100)
    {
        plan.cell = 10;
        plan.columns = plan.rows = side;
        plan.cellClass.assign(size_t(side) * side, uint8_t(PlanCell::land));
        designer.units = 1;
        designer.plan = &plan;
        designer.lineSamples.reset(0, 0, float(side) * 10, float(side) * 10, 48);
        designer.lineSegments.reset(0, 0, float(side) * 10, float(side) * 10, 96);
    }

    uint32_t street(std::vector<float> points, float width = 10, uint8_t kind = 4, bool anchored = false)
    {
        StreetLine line;
        line.points = std::move(points);
        line.kind = kind;
        line.width = width;
        line.live = true;
        line.startJoined = line.endJoined = anchored;
        designer.addLine(line);
        return uint32_t(plan.streets.size() - 1);
    }
};

TEST(StreetEndTidying, FreeEndsMeetTheStreetAheadAndStubsAreCut)
{
    LandPlan f;
    // Two streets anchored at both ends, which stay.
    const uint32_t cross = f.street({500, 100, 500, 900}, 10, 4, true);
    // Ends 20 m short of the cross street (within 5 + 30 m) and carried 1 m past it; its far
    // end faces nothing and is cut back to 1 m past the other crossing.
    const uint32_t shortOne = f.street({200, 300, 480, 300});
    const uint32_t other = f.street({300, 150, 300, 800}, 10, 4, true);
    // Crosses nothing: one connection (its anchored start) only, so it is dropped.
    StreetLine lone;
    lone.points = {100, 950, 400, 950};
    lone.width = 10;
    lone.kind = 4;
    lone.live = true;
    lone.startJoined = true;
    f.designer.addLine(lone);
    const uint32_t loneIndex = uint32_t(f.plan.streets.size() - 1);
    // A closed ring is never touched.
    StreetLine ring;
    ring.points = {700, 700, 800, 700, 800, 800, 700, 700};
    ring.width = 10;
    ring.live = true;
    ring.noEnds = true;
    f.designer.addLine(ring);
    const StreetLine ringBefore = f.plan.streets.back();

    f.designer.tidyStreetEnds();
    const std::vector<float> expected = {299, 300, 480, 300, 501, 300};
    ASSERT_EQ(f.plan.streets[shortOne].points.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k)
        EXPECT_NEAR(f.plan.streets[shortOne].points[k], expected[k], 1e-3f) << k;
    EXPECT_TRUE(f.plan.streets[shortOne].live);
    EXPECT_FALSE(f.plan.streets[loneIndex].live);
    EXPECT_EQ(f.plan.streets[loneIndex].points, lone.points); // kept, only no longer live
    EXPECT_EQ(f.plan.streets.back(), ringBefore);
    EXPECT_EQ(f.plan.streets[cross].points, (std::vector<float>{500, 100, 500, 900}));
    EXPECT_EQ(f.plan.streets[other].points, (std::vector<float>{300, 150, 300, 800}));
}

TEST(StreetEndTidying, AnchoredStreetsKeepTheirStretchAndReaches)
{
    LandPlan f;
    // Anchored at its start, crossed 100 m along, 200 m beyond: cut 1 m past the crossing.
    StreetLine anchored;
    anchored.points = {100, 500, 400, 500};
    anchored.width = 10;
    anchored.kind = 4;
    anchored.live = true;
    anchored.startJoined = true;
    f.designer.addLine(anchored);
    StreetLine crossing = anchored;
    crossing.points = {200, 400, 200, 600};
    crossing.endJoined = true;
    f.designer.addLine(crossing);
    // Passing within 2 m of an interchange's reach point of radius 80: keeps 80 m either side.
    const uint32_t reached = f.street({600, 100, 600, 900});
    f.designer.interchanges.push_back({0, 0, 601.5f, 500, 80});

    f.designer.tidyStreetEnds();
    EXPECT_NEAR(polylineLength(f.plan.streets[0].points), 101, 1e-3f);
    EXPECT_TRUE(f.plan.streets[1].live);
    const StreetLine& r = f.plan.streets[reached];
    ASSERT_TRUE(r.live);
    ASSERT_EQ(r.points.size(), 4u);
    EXPECT_NEAR(r.points[1], 419, 1e-3f);
    EXPECT_NEAR(r.points[3], 581, 1e-3f);
}

TEST(StreetEndTidying, AKeptStretchUnder25MetresIsDropped)
{
    LandPlan f;
    const uint32_t shortOne = f.street({300, 300, 500, 300});
    f.street({390, 100, 390, 700});
    f.street({410, 100, 410, 700});
    f.designer.tidyStreetEnds();
    // Between its two crossings only 22 m remain with the metre past each: dropped.
    EXPECT_FALSE(f.plan.streets[shortOne].live);
}

TEST(NetworkStatistics, EndsJunctionsFeetAndBlocks)
{
    LandPlan f(40);
    // A square of streets round the plan's middle with one arm left 10 m short of the square.
    f.street({50, 50, 350, 50}, 10, 0);
    f.street({350, 50, 350, 350}, 10, 0);
    f.street({350, 350, 50, 350}, 10, 0);
    f.street({50, 350, 50, 50}, 10, 0);
    f.street({200, 200, 340, 200}, 10, 4);
    f.plan.openFeet.push_back({200, 50, 0, 1, 10, 1});  // on a street: met now
    f.plan.openFeet.push_back({200, 300, 0, 1, 10, 5}); // linked once, no street serves it now
    f.designer.indexStreetSegments();
    f.designer.networkStatistics();

    const CityDesignStats& s = f.plan.stats;
    EXPECT_EQ(f.plan.openFeet[0].kind, 6);
    EXPECT_EQ(f.plan.openFeet[1].kind, 4);
    EXPECT_EQ(s.rampFeetMet, 1u);
    EXPECT_EQ(s.liveStreets[0], 4u);
    EXPECT_EQ(s.liveStreets[4], 1u);
    EXPECT_NEAR(s.liveStreetKm[0], 1.2f, 1e-4f);
    EXPECT_EQ(s.streetEnds, 10u);
    // The square's corners each cross twice over (both streets), the arm none: 4 junctions.
    EXPECT_EQ(s.junctions, 4u);
    // Both of the arm's ends meet nothing (10 m short of the square is more than 5 + 3 m).
    EXPECT_EQ(s.looseEnds, 2u);
    EXPECT_EQ(f.plan.looseEnds, (std::vector<float>{200, 200, 4, 340, 200, 4}));
    // The outside ring of land and the inside of the square are the blocks.
    EXPECT_EQ(s.townBlocks, 2u);
    EXPECT_GT(s.largeBlockShare, 0.0f);
}

TEST(NetworkStatistics, BlockFigures)
{
    // Blocks of 1, 2, 3 and 10 ha on a plan of 10 m cells (100, 200, 300 and 1000 cells) and
    // one of 0.04 ha, apart on rows of their own.
    LandPlan f(1000);
    f.plan.cellClass.assign(f.plan.cellClass.size(), uint8_t(PlanCell::water));
    const uint32_t sizes[] = {100, 200, 300, 1000, 4};
    for (uint32_t r = 0; r < 5; ++r)
        for (uint32_t c = 0; c < sizes[r]; ++c)
            f.plan.cellClass[size_t(2 * r) * 1000 + c] = uint8_t(PlanCell::land);
    f.designer.networkStatistics();
    const CityDesignStats& s = f.plan.stats;
    EXPECT_EQ(s.townBlocks, 4u);
    EXPECT_FLOAT_EQ(s.medianBlockHa, 3);
    EXPECT_FLOAT_EQ(s.blockHaP90, 10);
    EXPECT_FLOAT_EQ(s.largeBlockShare, 10.0f / 16.0f);

    LandPlan none(10);
    none.plan.cellClass.assign(none.plan.cellClass.size(), uint8_t(PlanCell::water));
    none.designer.networkStatistics();
    EXPECT_EQ(none.plan.stats.townBlocks, 0u);
    EXPECT_EQ(none.plan.stats.medianBlockHa, 0.0f);
    EXPECT_EQ(none.plan.stats.largeBlockShare, 0.0f);
}

TEST(RampFootLinks, AFootIsLinkedToTheStreetAhead)
{
    LandPlan f;
    // On the cells' centre row, so that its cells are the link's targets.
    f.street({105, 305, 905, 305}, 10, 0);
    f.plan.openFeet.push_back({500, 600, 0, -1, 33, 1}); // 33 m wide: a 32 m link
    f.plan.openFeet.push_back({200, 315, 0, -1, 10, 1}); // served already
    f.plan.openFeet.push_back({505, 900, 0, -1, 10, 1}); // may meet the first foot's link
    f.designer.linkRampFeet();

    ASSERT_EQ(f.plan.streets.size(), 3u);
    const StreetLine& link = f.plan.streets[1];
    EXPECT_EQ(link.kind, 0);
    EXPECT_FLOAT_EQ(link.width, 32);
    EXPECT_TRUE(link.startJoined);
    EXPECT_FLOAT_EQ(link.points[0], 500);
    EXPECT_FLOAT_EQ(link.points[1], 600);
    // It ends 1 m past the street's centre line.
    EXPECT_NEAR(link.points[link.points.size() - 1], 304, 0.5f);
    EXPECT_EQ(f.plan.openFeet[0].kind, 5);
    EXPECT_EQ(f.plan.openFeet[0].flag, 1);
    EXPECT_FLOAT_EQ(f.plan.openFeet[0].value, polylineLength(link.points));
    EXPECT_EQ(f.plan.openFeet[1].kind, 1);
    // The third ends on the second's link (well short of the street), 24 m wide.
    EXPECT_EQ(f.plan.openFeet[2].kind, 5);
    EXPECT_FLOAT_EQ(f.plan.streets[2].width, 24);
    EXPECT_LT(f.plan.openFeet[2].value, 400.0f);
}

TEST(RampFootLinks, AFootAmidWaterGetsNoLink)
{
    LandPlan f;
    f.street({105, 305, 905, 305}, 10, 0);
    f.plan.cellClass.assign(f.plan.cellClass.size(), uint8_t(PlanCell::water));
    f.plan.openFeet.push_back({500, 600, 0, -1, 10, 1});
    f.designer.linkRampFeet();
    EXPECT_EQ(f.plan.streets.size(), 1u);
    EXPECT_EQ(f.plan.openFeet[0].kind, 1);
}

TEST(ParkPaths, LoopAndSpokesOfALargeParkOnly)
{
    // Parks of 8 ha (20 x 40 cells of 10 m) and of 7.9 ha.
    LandPlan f(200);
    for (uint32_t r = 10; r < 50; ++r)
        for (uint32_t c = 10; c < 30; ++c)
            f.plan.cellClass[size_t(r) * 200 + c] = uint8_t(PlanCell::park);
    for (uint32_t k = 0; k < 790; ++k)
        f.plan.cellClass[size_t(100 + k / 20) * 200 + 100 + k % 20] = uint8_t(PlanCell::park);
    f.designer.layParkPaths();
    // The loop and four spokes, all inside the 8 ha park.
    ASSERT_EQ(f.plan.pavedLines.size(), 5u);
    EXPECT_EQ(f.plan.pavedLines[0].size(), 2u * 97u);
    for (const std::vector<float>& path : f.plan.pavedLines)
        for (size_t k = 0; k < path.size(); k += 2) {
            EXPECT_GE(path[k], 100);
            EXPECT_LT(path[k], 300);
            EXPECT_LT(path[k + 1], 500);
        }
    float km = 0;
    for (const std::vector<float>& path : f.plan.pavedLines)
        km += polylineLength(path) / 1000;
    EXPECT_FLOAT_EQ(f.plan.parkPathKm, km);

    // The same plan gives the same paths.
    LandPlan again(200);
    again.plan.cellClass = f.plan.cellClass;
    again.designer.layParkPaths();
    EXPECT_EQ(again.plan.pavedLines, f.plan.pavedLines);
}

TEST(CountryRoads, AnOpenArterialEndLeadsIntoTheCountry)
{
    // The plan's kilometre of land lies in a map of 4 km square (40 cells of 100 m).
    LandPlan f;
    f.terrain.grid_width = f.terrain.grid_height = 40;
    f.terrain.cell = 100;
    f.params.countryReach = 3000;
    // Its west end lies on the town's land; the east end faces the open country.
    f.street({500, 500, 990, 500}, 24, 0);
    // Another arterial whose end faces the country 150 m from the first: too near.
    f.street({500, 650, 990, 650}, 24, 0);
    f.designer.layCountryRoads();

    ASSERT_EQ(f.plan.streets.size(), 3u);
    const StreetLine& road = f.plan.streets[2];
    EXPECT_EQ(road.kind, 6);
    EXPECT_FLOAT_EQ(road.width, 8);
    EXPECT_TRUE(road.startJoined && road.endJoined && road.live);
    EXPECT_FLOAT_EQ(road.points[0], 990);
    EXPECT_FLOAT_EQ(road.points[1], 500);
    // It ends at the centre of the target's cell, 2500 m out along the end's direction blended
    // away from the town's centre.
    EXPECT_FLOAT_EQ(road.points[road.points.size() - 2], 3450);
    EXPECT_FLOAT_EQ(road.points[road.points.size() - 1], 550);
    EXPECT_EQ(f.plan.stats.countryRoads, 1u);
    EXPECT_EQ(f.plan.stats.countryRoadsMotorway, 0u);

    // A map narrower than three routing cells has no inner cell: no road.
    LandPlan narrow;
    narrow.terrain.grid_width = 2;
    narrow.terrain.grid_height = 40;
    narrow.terrain.cell = 100;
    narrow.street({500, 500, 990, 500}, 24, 0);
    narrow.designer.layCountryRoads();
    EXPECT_EQ(narrow.plan.streets.size(), 1u);
}

TEST(StreetsOverMotorway, AnArterialIsBridgedAndALocalStreetCut)
{
    // The motorway runs along z 100 at grade; an arterial and a local street cross it square.
    test::OpenGround g(-600, 120);
    g.terrain.cell = 100;
    const auto add = [&](float x, uint8_t kind) {
        StreetLine line;
        line.points = {x, -200, x, 400};
        line.kind = kind;
        line.width = 10;
        line.live = true;
        g.plan.streets.push_back(line);
    };
    g.designer.lineSegments.reset(-600, -600, 600, 600, 96);
    add(0, 0);
    add(200, 4);
    g.designer.indexStreetSegments();
    g.designer.bridgeStreetsOverMotorway();

    const CityDesignStats& s = g.plan.stats;
    EXPECT_EQ(s.crossingsCut, 1u);
    EXPECT_EQ(s.streetBridges, 1u);
    EXPECT_EQ(s.cutBridges, 0u);
    // The local street is cut 6 m either side of the line into two stumps.
    ASSERT_EQ(g.plan.streets.size(), 3u);
    EXPECT_NEAR(polylineLength(g.plan.streets[1].points), 294, 1e-3f);
    EXPECT_NEAR(polylineLength(g.plan.streets[2].points), 294, 1e-3f);
    EXPECT_TRUE(g.plan.streets[1].endCut && g.plan.streets[2].startCut);
    // The arterial's bridge stands 6.8 m over the line (0.3 + 5.3 + 1.2) and comes down to the
    // ground at its ends, in 5 m steps.
    ASSERT_EQ(g.plan.streetBridges.size(), 1u);
    const StreetBridge& b = g.plan.streetBridges[0];
    EXPECT_EQ(b.shaderClass, 2u);
    EXPECT_FALSE(b.atInterchange || b.sideStreet || b.overCut);
    float highest = 0;
    for (size_t k = 2; k < b.points.size(); k += 3)
        highest = std::min(highest, b.points[k]);
    EXPECT_FLOAT_EQ(highest, -6.8f);
    EXPECT_FLOAT_EQ(b.points[2], 0);
    EXPECT_NEAR(b.points.back(), 0, 0.01f);
    EXPECT_FLOAT_EQ(b.points[4] - b.points[1], 5);

    // Without design lines nothing changes.
    test::OpenGround none(-600, 120);
    none.plan.designLines.clear();
    none.terrain.cell = 100;
    none.plan.streets.push_back(g.plan.streets[0]);
    none.designer.bridgeStreetsOverMotorway();
    EXPECT_EQ(none.plan.stats, CityDesignStats());
    EXPECT_TRUE(none.plan.streetBridges.empty());
}

} // namespace
} // namespace qv
