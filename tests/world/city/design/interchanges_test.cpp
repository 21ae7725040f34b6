#include "designer_fixture.h"
#include "world/city/plan/road_section.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

namespace qv {
namespace {

using test::DesignerFixture;

// Land of island 1 round a straight design line along z = 0 from x = 0 to its length, with a
// point every 50 m at grade, at a metre a unit; streets are added across it.
struct LineGround : DesignerFixture {
    CityPlan plan;

    LineGround(float length, bool expressway)
    {
        plan.originX = -300;
        plan.originZ = -700;
        plan.cell = 10;
        plan.columns = uint32_t((length + 600) / 10);
        plan.rows = 140;
        const size_t n = size_t(plan.columns) * plan.rows;
        plan.cellClass.assign(n, uint8_t(PlanCell::land));
        plan.zones.assign(n, 1);
        plan.zoneCount = 1;
        designer.clearance.assign(n, 1000);
        DesignLine line;
        for (float x = 0; x <= length + 0.5f; x += 50) {
            line.points.insert(line.points.end(), {x, 0, 0});
            line.pointFlags.push_back(kLevelAtGrade);
        }
        line.length = length;
        line.expressway = expressway ? 1 : 0;
        line.section = expressway ? expresswaySection() : RoadSection{};
        line.halfWidth = sectionHalfWidthWithWall(line.section);
        plan.designLines = {line};
        designer.units = 1;
        designer.plan = &plan;
        designer.indexMotorway();
        const float x1 = plan.originX + float(plan.columns) * plan.cell,
                    z1 = plan.originZ + float(plan.rows) * plan.cell;
        designer.lineSamples.reset(plan.originX, plan.originZ, x1, z1, 48);
        designer.lineSegments.reset(plan.originX, plan.originZ, x1, z1, 96);
    }

    // A 24 m arterial crossing the line at x, at the angle (degrees) to it, 500 m either way.
    void crossAt(float x, float degrees = 90, uint8_t kind = 0)
    {
        const float a = degrees * std::numbers::pi_v<float> / 180;
        StreetLine street;
        street.kind = kind;
        street.width = 24;
        street.live = true;
        street.points = {x - 500 * std::cos(a), -500 * std::sin(a), x + 500 * std::cos(a), 500 * std::sin(a)};
        designer.addLine(street);
    }

    PlanCell classAt(float x, float z) const { return designer.cellClassAt(x, z); }

    // Lays the arterial pass over the land, with the line's corridor 40 m wide open to it and
    // the street grid along x and z; gives the distances along the line of its crossings.
    std::vector<float> layArterials()
    {
        plan.levelIndex.assign(plan.cellClass.size(), 1);
        for (uint32_t r = 68; r < 72; ++r) // z from -20 to 20 m
            for (uint32_t c = 0; c < plan.columns; ++c)
                plan.cellClass[size_t(r) * plan.columns + c] = uint8_t(PlanCell::corridor);
        plan.motorwayHalfWidth = plan.designLines[0].halfWidth;
        designer.orientStreetGrid();
        std::fill(designer.gridCos4.begin(), designer.gridCos4.end(), 1.0f);
        std::fill(designer.gridSin4.begin(), designer.gridSin4.end(), 0.0f);
        designer.corridorsOpen = true;
        designer.layStreetPass(streetPasses(params)[0]);
        std::vector<MotorwayCrossing> crossings;
        designer.motorwayCrossings(crossings, true);
        std::vector<float> alongs;
        for (const MotorwayCrossing& c : crossings) {
            alongs.push_back(c.lineAlong);
            EXPECT_FLOAT_EQ(c.sine, 1);
        }
        return alongs;
    }
};

// The side the line lies on in the slip road's own frame: the sign of the line's offset along
// the left normal (-tz, tx) of the road's first segment (the line runs along z = 0).
int lineSideOf(const CitySlipRoad& road)
{
    // The line's nearest point lies straight across at (x, 0): its offset along the normal is
    // -z times tx.
    const float tx = road.points[3] - road.points[0];
    return -road.points[1] * tx > 0 ? 1 : -1;
}

// The motorway's section: half width 17.15 m; a slip road leaves at 18.45 m and runs beside
// the wall at 22.95 m. A square crossing of a 24 m street reaches 14.4 m along either way.
TEST(Interchanges, DiamondOnTheMotorway)
{
    LineGround g(3000, false);
    g.crossAt(1500);
    g.designer.placeInterchanges(0);
    ASSERT_EQ(g.plan.interchangeCount, 1u);
    ASSERT_EQ(g.plan.slipRoads.size(), 4u);
    EXPECT_TRUE(g.plan.lineCrossings.empty()); // the motorway's crossings are not recorded
    EXPECT_EQ(g.plan.stats.halfDiamonds, 0u);
    const int order[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    const float climb = 6.5f / 0.055f;
    for (size_t r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        const CitySlipRoad& road = g.plan.slipRoads[r];
        const int i = order[r][0], j = order[r][1];
        EXPECT_EQ(road.sideA, i);
        EXPECT_EQ(road.pathSideA, i * j);
        EXPECT_EQ(lineSideOf(road), road.pathSideA);
        EXPECT_EQ(road.lineB, -1);
        EXPECT_FLOAT_EQ(road.width, 7.6f);
        const float pq = 1500 + float(j) * 14.7f, pr = pq + float(j) * (20 + climb), pe = pr + float(j) * 130;
        EXPECT_NEAR(road.sA0, std::min(pe, pr), 1e-3f);
        EXPECT_NEAR(road.sA1, std::max(pe, pr), 1e-3f);
        // From the taper's far end at the carriageway's edge to the street beside the wall,
        // 6.5 m up at the street.
        ASSERT_GE(road.points.size(), 6u);
        EXPECT_NEAR(road.points[0], pe, 1e-2f);
        EXPECT_NEAR(road.points[1], float(i) * 18.45f, 1e-3f);
        EXPECT_NEAR(road.points[2], 0, 1e-5f);
        const size_t last = road.points.size() - 3;
        EXPECT_NEAR(road.points[last], pq, 1e-2f);
        EXPECT_NEAR(road.points[last + 1], float(i) * 22.95f, 1e-3f);
        EXPECT_NEAR(road.points[last + 2], -6.5f, 1e-4f);
        EXPECT_EQ(g.classAt(road.points[last], road.points[last + 1]), PlanCell::corridor);
    }
    ASSERT_EQ(g.designer.interchanges.size(), 1u);
    EXPECT_NEAR(g.designer.interchanges[0].along, 1500, 1e-3f);
    EXPECT_NEAR(g.designer.interchanges[0].halfLength, 3.8f + 22.95f + 2, 1e-3f);
}

// The arterial pass lays its streets over land with the motorway's corridor across it, the
// streets running along and across the line; the interchange step then builds its diamonds
// where the laid arterials cross, at least the motorway's spacing apart.
TEST(Interchanges, DiamondsWhereTheLaidArterialsCross)
{
    LineGround g(3000, false);
    // The arterials across the line lie 700 m apart.
    EXPECT_EQ(g.layArterials(), (std::vector<float>{405, 1105, 1805, 2505}));

    // The first lies too near the line's start for the ramps; the second gets the diamond, and
    // the motorway's spacing of 2400 m leaves the others without.
    g.designer.placeInterchanges(0);
    EXPECT_EQ(g.plan.interchangeCount, 1u);
    ASSERT_EQ(g.designer.interchanges.size(), 1u);
    EXPECT_FLOAT_EQ(g.designer.interchanges[0].along, 1105);
    ASSERT_EQ(g.plan.slipRoads.size(), 4u);
    // Each slip road comes down beside the wall to the street, before and after it.
    std::vector<float> feet;
    for (const CitySlipRoad& road : g.plan.slipRoads) {
        const size_t last = road.points.size() - 3;
        EXPECT_NEAR(std::fabs(road.points[last + 1]), 22.95f, 1e-3f);
        EXPECT_NEAR(road.points[last + 2], -6.5f, 1e-4f);
        feet.push_back(std::round((road.points[last] - 1105) * 10) / 10);
    }
    EXPECT_EQ(feet, (std::vector<float>{-14.7f, 14.7f, -14.7f, 14.7f}));
}

TEST(Interchanges, HalfDiamondWhereALaidArterialCrossesNearTheEnd)
{
    // An expressway of 550 m: the crossing at 405 m has room for the near-end ramps before it
    // but not after.
    LineGround g(550, true);
    EXPECT_EQ(g.layArterials(), (std::vector<float>{405}));
    g.designer.placeInterchanges(0);
    EXPECT_EQ(g.plan.interchangeCount, 1u);
    EXPECT_EQ(g.plan.stats.halfDiamonds, 1u);
    ASSERT_EQ(g.plan.lineCrossings.size(), 1u);
    EXPECT_EQ(g.plan.lineCrossings[0].outcome, CrossingOutcome::built);
    EXPECT_EQ(g.plan.lineCrossings[0].shortTaper, 1);
    ASSERT_EQ(g.plan.slipRoads.size(), 2u);
    const float landing = 405 - 14.7f - 12 - 6.5f / 0.08f;
    for (const CitySlipRoad& road : g.plan.slipRoads) {
        EXPECT_EQ(road.pathSideA, -road.sideA);
        EXPECT_NEAR(road.sA1, landing, 1e-3f);
        EXPECT_NEAR(road.sA0, landing - 50, 1e-3f);
    }
}

// Near an expressway's end with room only before the crossing: the two slip roads before it.
TEST(Interchanges, HalfDiamondNearAnExpresswaysEnd)
{
    LineGround g(800, true);
    g.crossAt(700);
    g.designer.placeInterchanges(0);
    EXPECT_EQ(g.plan.interchangeCount, 1u);
    EXPECT_EQ(g.plan.stats.halfDiamonds, 1u);
    ASSERT_EQ(g.plan.slipRoads.size(), 2u);
    const float climb = 6.5f / 0.08f; // the near-end grade, landing 12 m and taper 50 m
    for (size_t r = 0; r < 2; ++r) {
        const CitySlipRoad& road = g.plan.slipRoads[r];
        const int i = r == 0 ? -1 : 1;
        EXPECT_EQ(road.sideA, i);
        EXPECT_EQ(road.pathSideA, -i);
        EXPECT_NEAR(road.sA0, 700 - 14.7f - 12 - climb - 50, 1e-3f);
        EXPECT_NEAR(road.sA1, 700 - 14.7f - 12 - climb, 1e-3f);
        EXPECT_NEAR(road.points[1], float(i) * 13.5f, 1e-3f);
        EXPECT_NEAR(road.points[road.points.size() - 2], float(i) * 18.5f, 1e-3f);
    }
    ASSERT_EQ(g.plan.lineCrossings.size(), 1u);
    const LineCrossing& c = g.plan.lineCrossings[0];
    EXPECT_EQ(c.outcome, CrossingOutcome::built);
    EXPECT_EQ(c.shortTaper, 1);
    EXPECT_FLOAT_EQ(c.lineLength, 800);
    EXPECT_EQ(g.plan.crossingTally.examined, 1u);
    EXPECT_EQ(g.plan.crossingTally.nearEndFits, 1u);
}

TEST(Interchanges, CrossingsThatGetNone)
{
    struct Case {
        const char* name;
        bool expressway;
        float length;
        std::vector<float> streets; // crossing places along the line
        float degrees;
        uint32_t interchanges;
        std::vector<CrossingOutcome> outcomes;
    };
    const Case cases[] = {
        {"motorway at 65 degrees", false, 3000, {1500}, 65, 0, {}},
        {"motorway at 75 degrees", false, 3000, {1500}, 75, 1, {}},
        {"expressway at 60 degrees", true, 3000, {1500}, 60, 1, {CrossingOutcome::built}},
        {"expressway at 50 degrees", true, 3000, {1500}, 50, 0, {CrossingOutcome::tooOblique}},
        {"motorway near its end", false, 3000, {2900}, 90, 0, {}},
        {"expressway too short either way", true, 300, {150}, 90, 0, {CrossingOutcome::noRoomNearEnd}},
        {"two motorway crossings 2 km apart", false, 6000, {2000, 4000}, 90, 1, {}},
        {"two expressway crossings 1 km apart",
         true,
         4000,
         {1500, 2500},
         90,
         1,
         {CrossingOutcome::built, CrossingOutcome::tooNear}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        LineGround g(k.length, k.expressway);
        for (float x : k.streets)
            g.crossAt(x, k.degrees);
        g.designer.placeInterchanges(0);
        EXPECT_EQ(g.plan.interchangeCount, k.interchanges);
        std::vector<CrossingOutcome> outcomes;
        for (const LineCrossing& c : g.plan.lineCrossings)
            outcomes.push_back(c.outcome);
        EXPECT_EQ(outcomes, k.outcomes);
        if (k.interchanges > 0) {
            EXPECT_NEAR(g.designer.interchanges[0].along, k.streets[0], 1);
        }
    }
}

TEST(Interchanges, ExpresswayCrossingsTurnedDown)
{
    struct Case {
        const char* name;
        std::function<void(LineGround&)> prepare;
        CrossingOutcome outcome;
    };
    const Case cases[] = {
        {"a raised point at the reach's end",
         [](LineGround& g) { g.plan.designLines[0].pointFlags[35] = kLevelRaised; }, CrossingOutcome::notAtGrade},
        {"the line turns 25 degrees just past the crossing",
         [](LineGround& g) {
             std::vector<float>& pts = g.plan.designLines[0].points;
             for (size_t k = 32; k < pts.size() / 3; ++k) {
                 const float d = pts[3 * k] - 1550;
                 pts[3 * k] = 1550 + d * std::cos(0.436f);
                 pts[3 * k + 1] = d * std::sin(0.436f);
             }
             g.designer.indexMotorway();
         },
         CrossingOutcome::lineBends},
        {"the street bends right after the line",
         [](LineGround& g) {
             g.plan.streets[0].points = {1500, -500, 1500, 20, 1800, 20};
             g.designer.indexMotorway();
         },
         CrossingOutcome::streetBends},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        LineGround g(3000, true);
        g.crossAt(1500);
        k.prepare(g);
        g.designer.placeInterchanges(0);
        EXPECT_EQ(g.plan.interchangeCount, 0u);
        ASSERT_EQ(g.plan.lineCrossings.size(), 1u);
        EXPECT_EQ(g.plan.lineCrossings[0].outcome, k.outcome);
        EXPECT_EQ(g.plan.lineCrossings[0].shortTaper, 0);
        EXPECT_TRUE(g.plan.slipRoads.empty());
    }
}

TEST(Interchanges, WaterBesideTheLineBlocksTheExpresswaysDiamond)
{
    LineGround g(3000, true);
    g.crossAt(1500);
    // A pond where the slip road before the crossing would run on the left.
    for (uint32_t c = 155; c < 165; ++c)
        g.plan.cellClass[size_t(72) * g.plan.columns + c] = uint8_t(PlanCell::water);
    g.designer.placeInterchanges(0);
    EXPECT_EQ(g.plan.interchangeCount, 0u);
    ASSERT_EQ(g.plan.lineCrossings.size(), 1u);
    EXPECT_EQ(g.plan.lineCrossings[0].outcome, CrossingOutcome::groundUnsuitable);
    EXPECT_EQ(g.plan.crossingTally.groundUnsuitable, 1u);
}

TEST(Interchanges, TheIslandsPassServesAnIslandOnce)
{
    LineGround g(4000, true);
    g.crossAt(1000, 90, 3);
    g.crossAt(2500, 90, 3);
    g.designer.placeInterchanges(1);
    EXPECT_EQ(g.plan.interchangeCount, 1u);
    ASSERT_EQ(g.plan.lineCrossings.size(), 2u);
    EXPECT_EQ(g.plan.lineCrossings[1].outcome, CrossingOutcome::tooNear);
    // Run again: the island now holds an interchange, so nothing more.
    g.designer.placeInterchanges(1);
    EXPECT_EQ(g.plan.interchangeCount, 1u);
}

// An expressway link of island 1 on its own line: a slip road either side at half its length.
struct IslandLink : LineGround {
    explicit IslandLink(float length) : LineGround(length, true)
    {
        ExpresswayLink route;
        route.island = 1;
        plan.expresswayRoutes = {route};
        designer.linkLine = {0};
    }
};

TEST(IslandSlipRoads, BothSidesLeaveAtHalfTheLine)
{
    IslandLink g(600);
    g.designer.layIslandSlipRoads();
    ASSERT_EQ(g.plan.slipRoads.size(), 2u);
    EXPECT_EQ(g.plan.stats.slipRoads, 2u);
    ASSERT_EQ(g.plan.openFeet.size(), 2u);
    const float a = 18.5f, b = 13.5f, turn = 1.2f, radius = 80;
    for (size_t r = 0; r < 2; ++r) {
        SCOPED_TRACE(r);
        const int w = r == 0 ? -1 : 1;
        const CitySlipRoad& road = g.plan.slipRoads[r];
        EXPECT_EQ(road.sideA, w);
        EXPECT_EQ(road.pathSideA, -w);
        EXPECT_EQ(lineSideOf(road), road.pathSideA);
        EXPECT_FLOAT_EQ(road.sA0, 210);
        EXPECT_FLOAT_EQ(road.sA1, 360);
        EXPECT_EQ(road.lineB, -1);
        // The taper: 16 points from 210 m to 360 m, holding the carriageway's edge to 270 m.
        EXPECT_NEAR(road.points[0], 210, 1e-3f);
        EXPECT_NEAR(road.points[1], float(w) * b, 1e-3f);
        EXPECT_NEAR(road.points[3 * 6 + 1], float(w) * b, 1e-3f);
        EXPECT_NEAR(road.points[3 * 15], 360, 1e-3f);
        EXPECT_NEAR(road.points[3 * 15 + 1], float(w) * a, 1e-3f);
        // The turn of 1.2 rad on 80 m in 8 steps, then 30 m straight on.
        EXPECT_EQ(road.points.size(), 3u * (16 + 8 + 2));
        const float ex = 360 + radius * std::sin(turn) + 30 * std::cos(turn);
        const float ez = float(w) * (a + radius - radius * std::cos(turn) + 30 * std::sin(turn));
        const StreetEnd& end = g.plan.openFeet[r];
        EXPECT_NEAR(end.x, ex, 1e-2f);
        EXPECT_NEAR(end.z, ez, 1e-2f);
        EXPECT_NEAR(end.dirX, std::cos(turn), 1e-5f);
        EXPECT_NEAR(end.dirZ, float(w) * std::sin(turn), 1e-5f);
        EXPECT_EQ(end.kind, 2);
        EXPECT_EQ(end.cellKind, uint8_t(PlanCell::land));
        EXPECT_EQ(g.classAt(end.x, end.z), PlanCell::ramp);
    }
}

TEST(IslandSlipRoads, LinksThatGetNone)
{
    {
        SCOPED_TRACE("the island is served by an interchange");
        IslandLink g(600);
        g.designer.interchanges.push_back({0, 100, 100, 0, 30});
        g.designer.layIslandSlipRoads();
        EXPECT_TRUE(g.plan.slipRoads.empty());
    }
    for (float length : {250.0f, 300.0f}) {
        SCOPED_TRACE(length);
        IslandLink g(length);
        g.designer.layIslandSlipRoads();
        EXPECT_TRUE(g.plan.slipRoads.empty());
    }
    {
        SCOPED_TRACE("the line is raised round its middle and its thirds");
        IslandLink g(600);
        for (uint8_t& level : g.plan.designLines[0].pointFlags)
            level = kLevelRaised;
        g.designer.layIslandSlipRoads();
        EXPECT_TRUE(g.plan.slipRoads.empty());
    }
    {
        SCOPED_TRACE("of two links on one island only the longer");
        IslandLink g(600);
        DesignLine longer = g.plan.designLines[0];
        longer.points.clear();
        longer.pointFlags.clear();
        for (float x = 0; x <= 800.5f; x += 50) {
            longer.points.insert(longer.points.end(), {x, 400, 0});
            longer.pointFlags.push_back(kLevelAtGrade);
        }
        longer.length = 800;
        g.plan.designLines.push_back(longer);
        g.plan.expresswayRoutes.push_back(g.plan.expresswayRoutes[0]);
        g.designer.linkLine = {0, 1};
        g.designer.indexMotorway();
        g.designer.layIslandSlipRoads();
        ASSERT_EQ(g.plan.slipRoads.size(), 2u);
        for (const CitySlipRoad& road : g.plan.slipRoads) {
            EXPECT_EQ(road.lineA, 1u);
            EXPECT_FLOAT_EQ(road.sA0, 310);
        }
    }
    {
        SCOPED_TRACE("the left turn lands in the water: only the right one");
        IslandLink g(600);
        for (size_t k = 0; k < g.plan.cellClass.size(); ++k)
            if (k / g.plan.columns < 62) // z below -80 m
                g.plan.cellClass[k] = uint8_t(PlanCell::water);
        g.designer.layIslandSlipRoads();
        ASSERT_EQ(g.plan.slipRoads.size(), 1u);
        EXPECT_EQ(g.plan.slipRoads[0].sideA, 1);
    }
}

} // namespace
} // namespace qv
