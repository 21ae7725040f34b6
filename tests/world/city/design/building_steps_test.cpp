#include "designer_fixture.h"
#include "world/city/design/ground_slices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace qv {

namespace {

// A plan of land, side x side cells of cell metres from (0, 0), in one terrain cell of the
// plan's size at a metre a unit, with the street indexes over it.
struct BuildingGround : test::DesignerFixture {
    CityPlan plan;

    BuildingGround(uint32_t side, float cell)
    {
        const float size = float(side) * cell;
        plan.cell = cell;
        plan.columns = plan.rows = side;
        plan.cellClass.assign(size_t(side) * side, uint8_t(PlanCell::land));
        plan.cityColumnMin = plan.cityRowMin = plan.cityColumnMax = plan.cityRowMax = 0;
        terrain.grid_width = terrain.grid_height = 1;
        terrain.cell = size;
        terrain.map = {1};
        city.styles.resize(4);
        for (uint8_t k = 0; k < 4; ++k) {
            city.styles[k].arch = k;
            city.styles[k].storeyHeight = 3;
        }
        designer.units = 1;
        designer.plan = &plan;
        designer.lineSamples.reset(0, 0, size, size, 48);
        designer.lineSegments.reset(0, 0, size, size, 96);
    }

    void street(std::vector<float> points, uint8_t kind, float width = 10)
    {
        StreetLine line;
        line.points = std::move(points);
        line.kind = kind;
        line.width = width;
        line.live = true;
        designer.addLine(line);
    }
};

TEST(PlaceBuildings, PlotsAlongAStreetWithoutDensitySamples)
{
    BuildingGround g(100, 10);
    g.street({100, 500, 900, 500}, 0, 24);
    g.street({100, 100, 103, 100}, 4); // shorter than 4 m and its start: no plot
    g.designer.placeBuildings();
    const CityPlan& p = g.plan;

    // With no block of density the thresholds are 1, so no plot is of the dense classes.
    EXPECT_EQ(p.densityThresholds, (std::array<float, 3>{1, 1, 1}));
    EXPECT_EQ(p.buildingCounts.perClass[0], 0u);
    EXPECT_EQ(p.buildingCounts.perClass[1], 0u);
    ASSERT_GT(p.stats.buildings, 10u);
    EXPECT_NEAR(p.buildingCounts.streetFrontageKm, 2 * 0.8f + 2 * 0.003f, 1e-4f);
    for (const PlanBuilding& b : p.buildings) {
        // Off the arterial's band (12 m and its 5 m setback, less 0.3), on whole storeys.
        EXPECT_GE(std::fabs(b.z - 500) - b.halfWidth, 16.7f - 0.01f);
        EXPECT_GT(b.height, 0);
        EXPECT_FLOAT_EQ(std::fmod(b.height, 3.0f), 0);
        EXPECT_TRUE(b.x - b.halfLength > 90 && b.x + b.halfLength < 910);
    }
    // One terrain cell holds them all.
    ASSERT_EQ(p.cityCells.size(), 1u);
    EXPECT_EQ(p.cityCells[0].buildingCount, p.buildings.size());
    EXPECT_EQ(p.cityCellIndex, (std::vector<int32_t>{0}));
    EXPECT_GT(p.stats.heightMax, 0);

    // The same plan and seed give the same buildings.
    BuildingGround again(100, 10);
    again.street({100, 500, 900, 500}, 0, 24);
    again.street({100, 100, 103, 100}, 4);
    again.designer.placeBuildings();
    EXPECT_EQ(again.plan.buildings, p.buildings);
}

TEST(PlaceBuildings, APlanWithoutBuildingsKeepsItsHeightsAtZero)
{
    BuildingGround g(10, 10);
    g.designer.placeBuildings();
    EXPECT_EQ(g.plan.stats.buildings, 0u);
    EXPECT_EQ(g.plan.stats.heightP50, 0.0f);
    EXPECT_EQ(g.plan.stats.heightP90, 0.0f);
    EXPECT_EQ(g.plan.stats.heightMax, 0.0f);
    // The cell of the city's box without a title kind and no park gets no plot.
    EXPECT_TRUE(g.plan.cityCells.empty());
}

TEST(PlantTrees, StreetTreesBesideTheStreetsThatTakeThem)
{
    BuildingGround g(100, 10);
    g.street({100, 300, 900, 300}, 0, 24);
    g.street({100, 600, 900, 600}, 6, 8);
    g.street({100, 800, 900, 800}, 7, 27);
    g.designer.placeBuildings();
    g.designer.plantTrees();
    const CityPlan& p = g.plan;
    ASSERT_GT(p.streetTrees, 0u);
    ASSERT_EQ(p.roadsidePoints.size(), 3 * size_t(p.streetTrees + p.plotTrees));
    for (size_t k = 0; k < p.roadsidePoints.size(); k += 3) {
        const float z = p.roadsidePoints[k + 1], size = p.roadsidePoints[k + 2];
        // Only the arterial's rows: 12 + 0.55 x 5 m either side of it, or on the plots.
        if (std::fabs(std::fabs(z - 300) - 14.75f) < 1e-3f)
            EXPECT_TRUE(size >= 3 && size <= 4.8f);
        else
            EXPECT_TRUE(size >= 2.8f && size <= 4.6f);
        EXPECT_GT(std::fabs(z - 600), 8.0f);
        EXPECT_GT(std::fabs(z - 800), 15.0f);
    }
    EXPECT_EQ(p.cityCells[0].firstRoadsidePoint, 0u);
    EXPECT_EQ(p.cityCells[0].roadsidePointCount, p.streetTrees + p.plotTrees);
}

TEST(GroundSlices, StreetsPavementsWaterAndSky)
{
    // One terrain cell of 64 m, slices of 64 texels a metre each, over plan cells of 8 m; the
    // same slices on one thread and on 64 (held to 24).
    std::vector<uint8_t> first;
    for (unsigned threads : {1u, 64u}) {
        BuildingGround g(8, 8);
        g.params.groundRes = 64;
        g.designer.threads = threads;
        g.plan.cellClass[4 * 8 + 0] = uint8_t(PlanCell::water);
        g.plan.cityCells.push_back({});
        g.plan.cityCellIndex = {0};
        g.street({0, 32, 64, 32}, 0, 10);
        g.designer.towers.push_back({44, 4, 3.9f, 3.9f, 1, 0, 20});
        g.designer.bakeGroundSlices();
        const CityPlan& p = g.plan;
        ASSERT_EQ(p.groundSlices.size(), 2u * 64 * 64);
        const auto classAt = [&](int column, int row) { return p.groundSlices[size_t(row) * 64 + size_t(column)]; };
        // On the arterial within half its width, its pavement to 5 m past it, then town ground.
        EXPECT_EQ(classAt(20, 36), 16);
        EXPECT_EQ(classAt(20, 27), 16);
        EXPECT_EQ(classAt(20, 41), 17);
        EXPECT_EQ(classAt(20, 22), 17);
        EXPECT_EQ(classAt(20, 42), 21);
        EXPECT_EQ(classAt(20, 20), 21);
        // Water keeps the terrain's texture under the street.
        EXPECT_EQ(classAt(3, 33), 5);
        // The sky raster is the sky grid's blend: 1 far from the tower, less beside it.
        const uint8_t* skyRaster = p.groundSlices.data() + 64 * 64;
        EXPECT_EQ(skyRaster[size_t(60) * 64 + 4], 255) << threads;
        EXPECT_LT(skyRaster[size_t(4) * 64 + 36], 255) << threads;
        if (first.empty())
            first = p.groundSlices;
        EXPECT_EQ(p.groundSlices, first);
    }
}

TEST(GroundSlices, SkyPastARaisedNeighbour)
{
    // An open cell whose only raised cell within reach is its +x neighbour, under 20 m.
    BuildingGround g(8, 8);
    std::vector<float> raise(64, 0), sky(64, 1);
    raise[3 * 8 + 5] = 20;
    for (unsigned k = 0; k < 3; ++k)
        SkyVisibilityJob{k, 3, g.plan, raise, 8, sky}.run();
    const float tangent = 20.0f / 8;
    EXPECT_FLOAT_EQ(sky[3 * 8 + 4], 1 - tangent / std::sqrt(tangent * tangent + 1) / 8);
    EXPECT_FLOAT_EQ(sky[3 * 8 + 5], 1);
    EXPECT_FLOAT_EQ(sky[7 * 8 + 0], 1);
}

} // namespace
} // namespace qv
