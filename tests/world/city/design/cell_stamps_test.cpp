#include "world/city/design/city_designer.h"
#include "world/grid/parallel_for.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace qv {
namespace {

using PC = PlanCell;

CityPlan randomPlan(std::mt19937& random)
{
    CityPlan plan;
    plan.originX = -30;
    plan.originZ = 12;
    plan.cell = 6.5f;
    plan.columns = 40;
    plan.rows = 31;
    plan.cellClass.resize(size_t(plan.columns) * plan.rows);
    for (uint8_t& c : plan.cellClass)
        c = uint8_t(random() % 11);
    return plan;
}

float centreX(const CityPlan& plan, size_t i)
{
    return plan.originX + (float(i % plan.columns) + 0.5f) * plan.cell;
}
float centreZ(const CityPlan& plan, size_t i)
{
    return plan.originZ + (float(i / plan.columns) + 0.5f) * plan.cell;
}

bool inCapsule(const PlanCapsule& c, float x, float z)
{
    const SegmentPoint p = nearestOnSegment(x, z, c.x0, c.z0, c.x1, c.z1);
    return (p.x - x) * (p.x - x) + (p.z - z) * (p.z - z) <= c.radius * c.radius;
}

bool inRect(const PlanRect& q, float x, float z)
{
    const float ex = x - q.cx, ez = z - q.cz;
    return q.halfLength >= std::fabs(ex * q.dirX + ez * q.dirZ) && q.halfWidth >= std::fabs(ez * q.dirX - ex * q.dirZ);
}

// Every stamp on random plans and shapes (some reaching past the grid) against its rule
// applied to every cell in turn; the cases run on worker threads, each on a plan of its own.
TEST(CellStampsTest, StampsMatchTheirRulesOverEveryCell)
{
    struct Expect {
        const char* name;
        std::function<void(CityDesigner&, CityPlan&, const PlanCapsule&, const PlanRect&)> stamp;
        std::function<PC(PC, float, float, const PlanCapsule&, const PlanRect&)> rule; // the class after
    };
    const auto blocked = [](float x, float z) { return std::fmod(std::fabs(x + z), 20.0f) < 7; };
    const auto water = [](float x, float) { return x < 60; };
    const std::vector<Expect> stamps = {
        {"rectCorridorToBuilt", [](CityDesigner& d, CityPlan& p, auto&, auto& q) { d.rectCorridorToBuilt(q, p); },
         [](PC c, float x, float z, auto&, auto& q) { return inRect(q, x, z) && c == PC::corridor ? PC::built : c; }},
        {"rectDeckPiece raised", [](CityDesigner& d, CityPlan& p, auto&, auto& q) { d.rectDeckPiece(q, true, p); },
         [](PC c, float x, float z, auto&, auto& q) {
             return inRect(q, x, z) && (c == PC::land || c == PC::titleGround) ? PC::underDeck : c;
         }},
        {"rectDeckPiece", [](CityDesigner& d, CityPlan& p, auto&, auto& q) { d.rectDeckPiece(q, false, p); },
         [](PC c, float x, float z, auto&, auto& q) {
             return inRect(q, x, z) && (c == PC::land || c == PC::titleGround || c == PC::underDeck) ? PC::titleGround
                                                                                                     : c;
         }},
        {"rectLandToPier", [](CityDesigner& d, CityPlan& p, auto&, auto& q) { d.rectLandToPier(q, p); },
         [](PC c, float x, float z, auto&, auto& q) { return inRect(q, x, z) && c == PC::land ? PC::pier : c; }},
        {"rectBuilt", [](CityDesigner& d, CityPlan& p, auto&, auto& q) { d.rectBuilt(q, p); },
         [](PC c, float x, float z, auto&, auto& q) { return inRect(q, x, z) && c != PC::water ? PC::built : c; }},
        {"rectCorridor", [](CityDesigner& d, CityPlan& p, auto&, auto& q) { d.rectCorridor(q, p); },
         [](PC c, float x, float z, auto&, auto& q) { return inRect(q, x, z) && c != PC::water ? PC::corridor : c; }},
        {"capsuleCorridor",
         [&](CityDesigner& d, CityPlan& p, auto& c, auto&) {
             uint32_t counter = 0;
             d.isWater = water;
             d.capsuleCorridor(c, p, blocked, counter);
         },
         [&](PC c, float x, float z, auto& k, auto&) {
             if (!inCapsule(k, x, z) || c == PC::corridor)
                 return c;
             if (c == PC::water)
                 return water(x, z) ? c : PC::corridor;
             if (!blocked(x, z))
                 return PC::corridor;
             return c == PC::land || c == PC::underDeck ? PC::titleGround : c;
         }},
        {"capsuleCorridorMargin",
         [&](CityDesigner& d, CityPlan& p, auto& c, auto&) { d.capsuleCorridorMargin(c, p, blocked); },
         [&](PC c, float x, float z, auto& k, auto&) {
             if (!inCapsule(k, x, z) || (c != PC::titleGround && c != PC::underDeck && c != PC::built))
                 return c;
             return !blocked(x, z) ? PC::corridor : c == PC::underDeck ? PC::titleGround : c;
         }},
        {"capsuleRamp", [](CityDesigner& d, CityPlan& p, auto& c, auto&) { d.capsuleRamp(c, p); },
         [](PC c, float x, float z, auto& k, auto&) { return inCapsule(k, x, z) && c != PC::water ? PC::ramp : c; }},
        {"capsuleLineCorridor", [](CityDesigner& d, CityPlan& p, auto& c, auto&) { d.capsuleLineCorridor(c, p); },
         [](PC c, float x, float z, auto& k, auto&) {
             const bool open = c == PC::land || c == PC::park || c == PC::titleGround || c == PC::underDeck;
             return inCapsule(k, x, z) && open ? PC::corridor : c;
         }},
        {"markRampCells", [](CityDesigner& d, CityPlan&, auto& c, auto&) { d.markRampCells(c); },
         [](PC c, float x, float z, auto& k, auto&) {
             return inCapsule(k, x, z) && (c == PC::land || c == PC::park) ? PC::ramp : c;
         }},
        {"reserveCorridor", [](CityDesigner& d, CityPlan&, auto& c, auto&) { d.reserveCorridor(c); },
         [](PC c, float x, float z, auto& k, auto&) {
             const bool open = c == PC::land || c == PC::titleGround || c == PC::underDeck;
             return inCapsule(k, x, z) && open ? PC::corridor : c;
         }},
    };
    std::mt19937 random(5);
    std::uniform_real_distribution<float> x(-80, 300), z(-40, 260), size(0, 70), angle(0, 6.2831853f);
    struct Case {
        CityPlan plan;
        PlanCapsule capsule;
        PlanRect rect;
    };
    std::vector<Case> cases;
    for (int i = 0; i < 48; ++i) {
        Case c{randomPlan(random), {x(random), z(random), x(random), z(random), size(random)}, {}};
        if (i % 8 == 0) // a disc
            c.capsule = {c.capsule.x0, c.capsule.z0, c.capsule.x0, c.capsule.z0, c.capsule.radius};
        const float a = angle(random);
        c.rect = {x(random),   z(random),  i % 8 == 1 ? 0 : size(random), i % 8 == 1 ? 0 : size(random),
                  std::cos(a), std::sin(a)};
        cases.push_back(std::move(c));
    }
    CityDesignParams params;
    for (const Expect& stamp : stamps)
        for (unsigned threads : {1u, 8u, 64u}) {
            std::vector<int> wrong(cases.size(), 0), changed(cases.size(), 0);
            parallelFor(
                cases.size(),
                [&](size_t i) {
                    CityPlan plan = cases[i].plan;
                    CityDesigner designer(nullptr, nullptr, &params);
                    designer.plan = &plan;
                    stamp.stamp(designer, plan, cases[i].capsule, cases[i].rect);
                    for (size_t cell = 0; cell < plan.cellClass.size(); ++cell) {
                        const float cx = centreX(plan, cell), cz = centreZ(plan, cell);
                        const PC before = PC(cases[i].plan.cellClass[cell]);
                        wrong[i] += PC(plan.cellClass[cell]) !=
                                    stamp.rule(before, cx, cz, cases[i].capsule, cases[i].rect);
                        changed[i] += PC(plan.cellClass[cell]) != before;
                    }
                },
                threads);
            int total = 0;
            for (size_t i = 0; i < cases.size(); ++i) {
                EXPECT_EQ(wrong[i], 0) << stamp.name << " case " << i << " on " << threads;
                total += changed[i];
            }
            EXPECT_GT(total, 0) << stamp.name;
        }
}

TEST(CellStampsTest, PolygonsAndTrianglesAndRaisedGrids)
{
    CityPlan plan;
    plan.cell = 1;
    plan.columns = 6;
    plan.rows = 6;
    plan.cellClass.assign(36, uint8_t(PC::land));
    plan.cellClass[0] = uint8_t(PC::water);
    CityDesignParams params;
    CityDesigner designer(nullptr, nullptr, &params);
    designer.plan = &plan;
    designer.polygonRamp({0, 0, 9, 9}, plan); // two points: nothing
    EXPECT_EQ(std::count(plan.cellClass.begin(), plan.cellClass.end(), uint8_t(PC::ramp)), 0);
    // A bow tie crossing at (2, 2): the even-odd rule fills its left and right lobes (centres
    // on the right lobe's slanted edges count), water stays.
    designer.polygonRamp({0, 0, 4, 4, 4, 0, 0, 4}, plan);
    const char* expected = "WLLRL."
                           "RLRRL."
                           "RLRRL."
                           "LLLRL."
                           "LLLLL."
                           "LLLLL.";
    std::string got;
    for (size_t i = 0; i < 36; ++i) {
        got += plan.cellClass[i] == uint8_t(PC::ramp) ? 'R' : plan.cellClass[i] == uint8_t(PC::water) ? 'W' : 'L';
        if (i % 6 == 5)
            got.back() = '.';
    }
    EXPECT_EQ(got, expected);

    std::vector<float> grid(36, 1);
    designer.stampRectMax({3, 3, 1, 1, 1, 0}, grid, 5);
    designer.stampRectMax({3, 3, 1, 1, 1, 0}, grid, 2); // never lowers
    EXPECT_EQ(grid[2 * 6 + 2], 5);
    EXPECT_EQ(grid[0], 1);
    const TriangleStamp triangle{plan, grid};
    triangle.stamp(0, 0, 5, 0, 0, 5, 9);
    triangle.stamp(0, 0, 1, 1, 2, 2, 20); // degenerate: nothing
    EXPECT_EQ(grid[0], 9);
    EXPECT_EQ(grid[4], 9);         // centre (4.5, 0.5) on the long side
    EXPECT_EQ(grid[5], 1);         // (5.5, 0.5) outside
    EXPECT_EQ(grid[2 * 6 + 2], 9); // (2.5, 2.5) on it too
    EXPECT_EQ(grid[2 * 6 + 3], 5);
}

TEST(CellStampsTest, PointQueriesTakeTheFloor)
{
    CityPlan plan;
    plan.originX = 10;
    plan.cell = 2;
    plan.columns = plan.rows = 2;
    plan.cellClass = {1, 2, 3, 4};
    CityDesignParams params;
    CityDesigner designer(nullptr, nullptr, &params);
    designer.plan = &plan;
    EXPECT_EQ(designer.cellClassAt(9.999f, 1), PC::outside);
    EXPECT_EQ(designer.cellClassAt(10, 1), PC::land);
    EXPECT_EQ(designer.cellClassAt(13.9f, 3.9f), PC::titleGround);
    EXPECT_EQ(designer.zoneAt(11, 1), 0); // no zones yet
    plan.zones = {5, 6, 7, 8};
    EXPECT_EQ(designer.zoneAt(12, 2), 8);
    EXPECT_EQ(designer.zoneAt(9.999f, 1), 0);
    // Water by the cells until the ground answers.
    EXPECT_TRUE(designer.offGroundAt(12, 1));
    EXPECT_FALSE(designer.offGroundAt(10, 1));
    designer.isWater = [](float x, float) { return x < 11; };
    EXPECT_TRUE(designer.offGroundAt(10, 1));
    EXPECT_FALSE(designer.offGroundAt(12, 1));
    std::string off;
    for (int cell = 0; cell < 12; ++cell)
        off += isOffCityLand(uint8_t(cell)) ? 'x' : '.';
    EXPECT_EQ(off, "x.x.xxxxxx..");
}

TEST(CellStampsTest, ReleasedCorridorStaysNearAnotherLine)
{
    CityPlan plan;
    plan.cell = 10;
    plan.columns = 10;
    plan.rows = 1;
    plan.cellClass.assign(10, uint8_t(PC::corridor));
    plan.designLines.resize(2);
    plan.designLines[0].points = {0, 5, 0, 40, 5, 0};
    plan.designLines[1].points = {60, 5, 0, 100, 5, 0};
    CityDesignParams params;
    CityDesigner designer(nullptr, nullptr, &params);
    designer.plan = &plan;
    designer.units = 1;
    designer.indexMotorway();
    designer.releaseCorridor({0, 5, 100, 5, 1}, 0, 5);
    // Cells of line 0 and cells out of every line's reach become land; line 1's stay.
    EXPECT_EQ(plan.cellClass, (std::vector<uint8_t>{1, 1, 1, 1, 1, 9, 9, 9, 9, 9}));
}

TEST(CellStampsTest, StreetRaysAndParallelStreets)
{
    CityDesignParams params;
    CityPlan plan;
    plan.columns = plan.rows = 40;
    CityDesigner designer(nullptr, nullptr, &params);
    designer.plan = &plan;
    designer.lineSamples.reset(0, 0, 260, 260, 48);
    designer.lineSegments.reset(0, 0, 260, 260, 96);
    // A local street 10 m wide along z = 100 from x = 50 to 150: its band reaches 8 m a side.
    designer.addLine({{50, 100, 150, 100}, 4, 10, false, false, false, false, false, true});
    const auto ray = [&](float px, float pz, float dx, float dz) {
        StreetRay probe{designer, px, pz, dx, dz, 1000};
        designer.lineSegments.forEachInBox(0, 0, 260, 260, std::ref(probe));
        return probe.best;
    };
    EXPECT_FLOAT_EQ(ray(100, 50, 0, 1), 42); // the body's near edge
    EXPECT_FLOAT_EQ(ray(100, 95, 0, 1), 0);  // inside the band
    EXPECT_FLOAT_EQ(ray(20, 100, 1, 0), 22); // parallel: only the cap at x = 50
    EXPECT_FLOAT_EQ(ray(45, 100, 0, 1), 0);  // inside the cap
    EXPECT_FLOAT_EQ(ray(100, 50, 0, -1), 1000);
    // Parallel within 30 degrees, at the point; a perpendicular one never counts.
    const float c30 = std::cos(0.5235988f), s30 = std::sin(0.5235988f);
    EXPECT_TRUE(designer.parallelStreetNear(100, 110, c30, s30, 20, -1));
    EXPECT_FALSE(designer.parallelStreetNear(100, 110, 0, 1, 20, -1));
    EXPECT_FALSE(designer.parallelStreetNear(100, 110, 1, 0, 20, 0)); // its own street ignored
    // Laying arterials, a local is held at parallelRadius (50 m) whatever the radius asked.
    designer.layingKind = 0;
    EXPECT_TRUE(designer.parallelStreetNear(100, 140, 1, 0, 20, -1));
    EXPECT_FALSE(designer.parallelStreetNear(100, 160, 1, 0, 90, -1));
    designer.layingKind = 4;
    EXPECT_TRUE(designer.parallelStreetNear(100, 160, 1, 0, 90, -1));
}

} // namespace
} // namespace qv
