#include "designer_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace qv {
namespace {

using test::DesignerFixture;

constexpr float kPi = std::numbers::pi_v<float>;

// Land of 6.5 m cells from (0, 0): coarse cells of 26 m.
struct FieldGround : DesignerFixture {
    CityPlan plan;

    explicit FieldGround(uint32_t columns, uint32_t rows = 0)
    {
        plan.columns = columns;
        plan.rows = rows ? rows : columns;
        plan.cellClass.assign(size_t(plan.columns) * plan.rows, uint8_t(PlanCell::land));
        designer.plan = &plan;
    }
    float angleAtCoarse(uint32_t i, uint32_t j) const { return plan.gridAngle[size_t(j) * plan.gridColumns + i]; }
    float confidenceAtCoarse(uint32_t i, uint32_t j) const
    {
        return plan.gridConfidence[size_t(j) * plan.gridColumns + i];
    }
};

// The angle a against b, a grid being the same under a quarter turn.
float gridDifference(float a, float b)
{
    const float d = std::fmod(std::fabs(a - b), kPi / 2);
    return std::min(d, kPi / 2 - d);
}

TEST(StreetGridField, CoarseGridAndTheNoiseAlone)
{
    FieldGround g(81, 41);
    g.designer.orientStreetGrid();
    EXPECT_EQ(g.plan.gridColumns, 21u);
    EXPECT_EQ(g.plan.gridRows, 11u);
    EXPECT_FLOAT_EQ(g.plan.gridCell, 26);
    ASSERT_EQ(g.plan.gridAngle.size(), 21u * 11);
    for (size_t k = 0; k < g.plan.gridAngle.size(); ++k) {
        // Nothing but the noise speaks, and it agrees with itself.
        EXPECT_FLOAT_EQ(g.plan.gridConfidence[k], 1);
        EXPECT_LE(std::fabs(g.plan.gridAngle[k]), kPi / 4 + 1e-6f);
        EXPECT_NEAR(g.designer.gridCos4[k], std::cos(4 * g.plan.gridAngle[k]), 1e-6f);
    }
}

TEST(StreetGridField, ACoastAndATowerTurnTheGrid)
{
    FieldGround coast(160);
    for (size_t k = 0; k < coast.plan.cellClass.size(); ++k)
        if (k % 160 < 40)
            coast.plan.cellClass[k] = uint8_t(PlanCell::water);
    coast.designer.orientStreetGrid();
    // Beside a straight shore along z the grid runs along it.
    EXPECT_LT(gridDifference(coast.angleAtCoarse(10, 20), 0), 0.03f);
    EXPECT_GT(coast.confidenceAtCoarse(10, 20), 0.9f);

    FieldGround town(160);
    const float facing = 30 * kPi / 180;
    town.designer.towers.push_back({520, 520, 15, 15, std::cos(facing), std::sin(facing), 60, 0});
    town.designer.orientStreetGrid();
    EXPECT_LT(gridDifference(town.angleAtCoarse(20, 20), facing), 0.03f);
    EXPECT_LT(gridDifference(town.designer.gridAngleAt(520, 520), facing), 0.03f);

    // Title streets at 20 degrees do the same.
    FieldGround streets(160);
    const float along = 20 * kPi / 180;
    streets.designer.titleStreets.push_back({300, 300, 300 + 400 * std::cos(along), 300 + 400 * std::sin(along), 20});
    streets.designer.orientStreetGrid();
    EXPECT_LT(gridDifference(streets.designer.gridAngleAt(480, 370), along), 0.03f);
}

TEST(StreetGridField, TurnMaskAddsItsNoiseTurn)
{
    FieldGround plain(80), turned(80);
    turned.plan.turnMask.assign(80 * 80, 0);
    for (size_t k = 0; k < 80 * 40; ++k) // the upper half
        turned.plan.turnMask[k] = 1;
    plain.designer.orientStreetGrid();
    turned.designer.orientStreetGrid();
    float moved = 0;
    for (uint32_t j = 0; j < 20; ++j)
        for (uint32_t i = 0; i < 20; ++i) {
            const float d = std::fabs(turned.angleAtCoarse(i, j) - plain.angleAtCoarse(i, j));
            if (j >= 10) {
                EXPECT_EQ(d, 0);
            }
            moved = std::max(moved, d);
        }
    EXPECT_GT(moved, 0.01f);
}

TEST(StreetGridField, AngleAtAPoint)
{
    FieldGround g(8);
    EXPECT_EQ(g.designer.gridAngleAt(10, 10), 0); // no coarse grid yet
    g.designer.orientStreetGrid();
    const struct {
        uint32_t columns, rows;
        float angle;
    } cases[] = {{1, 1, 0}, {1, 3, 0}, {3, 1, 0}, {2, 2, 0.2f}, {5, 4, -0.3f}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.columns << " x " << k.rows);
        g.plan.gridColumns = k.columns;
        g.plan.gridRows = k.rows;
        g.designer.gridCos4.assign(size_t(k.columns) * k.rows, std::cos(4 * 0.2f));
        g.designer.gridSin4.assign(size_t(k.columns) * k.rows, std::sin(4 * 0.2f));
        if (k.angle != 0.2f && k.angle != 0) {
            g.designer.gridCos4.assign(size_t(k.columns) * k.rows, std::cos(4 * k.angle));
            g.designer.gridSin4.assign(size_t(k.columns) * k.rows, std::sin(4 * k.angle));
        }
        for (float x : {-1000.0f, -10.0f, 13.0f, 60.0f, 1e6f})
            EXPECT_NEAR(g.designer.gridAngleAt(x, x * 0.5f), k.angle, 1e-5f) << x;
    }
    // Between two cells the four-fold vectors blend: 0 and 0.3 meet half way.
    g.plan.gridColumns = g.plan.gridRows = 2;
    g.designer.gridCos4 = {1, std::cos(1.2f), 1, std::cos(1.2f)};
    g.designer.gridSin4 = {0, std::sin(1.2f), 0, std::sin(1.2f)};
    EXPECT_NEAR(g.designer.gridAngleAt(26, 13), 0.15f, 1e-5f);
    EXPECT_NEAR(g.designer.gridAngleAt(0, 13), 0, 1e-5f);
}

TEST(StreetGridField, DowntownFromTallTowers)
{
    {
        SCOPED_TRACE("a plan of no cells has no coarse grid and no field");
        FieldGround empty(0);
        empty.designer.towers.push_back({10, 10, 15, 15, 1, 0, 60, 0});
        empty.designer.orientStreetGrid();
        empty.designer.buildDowntownField();
        EXPECT_TRUE(empty.plan.downtown.empty());
        EXPECT_EQ(empty.designer.gridAngleAt(10, 10), 0);
        EXPECT_EQ(empty.designer.densityAt(10, 10), 0);
    }
    for (float height : {39.9f, 40.0f}) {
        SCOPED_TRACE(height);
        FieldGround g(80);
        g.designer.towers.push_back({260, 260, 15, 15, 1, 0, height, 0});
        g.designer.orientStreetGrid();
        g.designer.buildDowntownField();
        ASSERT_EQ(g.plan.downtown.size(), 400u);
        const float highest = *std::max_element(g.plan.downtown.begin(), g.plan.downtown.end());
        EXPECT_FLOAT_EQ(highest, height >= 40 ? 1.0f : 0.0f);
        for (float v : g.plan.downtown)
            EXPECT_TRUE(v >= 0 && v <= 1);
    }
}

// A tower less than a coarse cell left of the origin counts in the first column; one farther
// out counts nowhere.
TEST(StreetGridField, TowersJustOffTheGrid)
{
    const auto field = [](float x) {
        FieldGround g(80);
        g.designer.towers.push_back({x, 100, 15, 15, 1, 0, 60, 0});
        g.designer.orientStreetGrid();
        g.designer.buildDowntownField();
        return g.plan.downtown;
    };
    const std::vector<float> inside = field(10);
    EXPECT_EQ(field(-10), inside);
    EXPECT_GT(*std::max_element(inside.begin(), inside.end()), 0);
    const std::vector<float> outside = field(-30);
    EXPECT_EQ(*std::max_element(outside.begin(), outside.end()), 0);
}

TEST(TownSeeds, RegionsLargeEnough)
{
    // 10 m cells: 0.08 km2 is 800 cells.
    const struct {
        const char* name;
        uint32_t cells; // the first region's, 20 rows deep
        uint32_t seeds;
    } cases[] = {{"800 cells", 800, 1}, {"780 cells", 780, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        FieldGround g(100);
        g.plan.cell = 10;
        std::fill(g.plan.cellClass.begin(), g.plan.cellClass.end(), uint8_t(PlanCell::water));
        for (uint32_t c = 0; c < k.cells; ++c)
            g.plan.cellClass[size_t(10 + c / 40) * 100 + 10 + c % 40] = uint8_t(PlanCell::underDeck);
        std::vector<float> rays = {1, 2, 3, 4};
        g.designer.townSeeds(rays);
        EXPECT_EQ(g.plan.stats.townSeedRegions, k.seeds);
        ASSERT_EQ(rays.size(), 4 + 8u * k.seeds);
        if (k.seeds) {
            // Angle 0 without a coarse grid: along +x and +z from the deepest cell.
            EXPECT_EQ(std::vector<float>(rays.begin() + 4, rays.end()),
                      (std::vector<float>{195, 195, 1, 0, 195, 195, -0, 1}));
        }
    }
}

TEST(TownSeeds, OrderAndAxes)
{
    FieldGround g(100);
    g.plan.cell = 10;
    std::fill(g.plan.cellClass.begin(), g.plan.cellClass.end(), uint8_t(PlanCell::water));
    for (uint32_t r = 5; r < 25; ++r)
        for (uint32_t c = 5; c < 45; ++c) {
            g.plan.cellClass[size_t(r) * 100 + c] = uint8_t(PlanCell::land);       // found first
            g.plan.cellClass[size_t(r + 50) * 100 + c] = uint8_t(PlanCell::land);  // found later
            g.plan.cellClass[size_t(r) * 100 + c + 50] = uint8_t(PlanCell::water); // keeps apart
        }
    g.plan.gridColumns = g.plan.gridRows = 2;
    g.plan.gridCell = 1000;
    const float tilt = -40 * kPi / 180;
    g.designer.gridCos4.assign(4, std::cos(4 * tilt));
    g.designer.gridSin4.assign(4, std::sin(4 * tilt));
    std::vector<float> rays;
    g.designer.townSeeds(rays);
    ASSERT_EQ(rays.size(), 16u);
    EXPECT_FLOAT_EQ(rays[1], 645); // the later region first
    EXPECT_FLOAT_EQ(rays[9], 145);
    // -40 degrees is nearer +x than 50 degrees.
    EXPECT_NEAR(rays[2], std::cos(tilt), 1e-5f);
    EXPECT_NEAR(rays[3], std::sin(tilt), 1e-5f);
    EXPECT_NEAR(rays[6], -std::sin(tilt), 1e-5f);
    EXPECT_NEAR(rays[7], std::cos(tilt), 1e-5f);
}

} // namespace
} // namespace qv
