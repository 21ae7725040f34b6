#include "temp_folder.h"
#include "world/bake/city_bake.h"
#include "world/bake/city_bake_file.h"
#include "world/city/plan/city_plan.h"
#include "world/city/plan/city_set.h"
#include "world/city/plan/plan_traffic.h"
#include "world/city/plan/plot_trees.h"
#include "world/city/plan/unit_hash.h"
#include "world/stage_build/city_build.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace qv {
namespace {

// A 4 x 4 terrain of 64 m cells (one metre a unit) over a ground that rises 1 m a cell along
// x. Title kind 1 stands on cells (1, 1) and (0, 2), and the city gives it a kind with a tower,
// a house and containers, a deck vehicle and a street vehicle.
struct ApplyFixture {
    TerrainSet terrain;
    TerrainGround ground;
    CitySet city;

    ApplyFixture()
    {
        terrain.grid_width = 4;
        terrain.grid_height = 4;
        terrain.cell = 64;
        terrain.units = 1;
        terrain.map.assign(16, 0);
        terrain.map[1 * 4 + 1] = 1;
        terrain.map[2 * 4 + 0] = 1;
        terrain.kinds.resize(1);
        ground.heightsPerCell = 2;
        ground.heightsAcross = 9;
        ground.heightsDown = 9;
        for (uint32_t j = 0; j < 9; ++j)
            for (uint32_t i = 0; i < 9; ++i)
                ground.heights.push_back(uint16_t(10 + i));
        ground.heightStep = 0.5f;
        // Ten placements of title kind 1 on a row across its cell.
        for (int k = 0; k < 10; ++k)
            ground.placements.push_back({-30.0f + 6.0f * float(k), float(k), 1.0f, 0.5f});
        ground.placementRanges = {{0, 10}};
        ground.placementKinds = {{0, 10, 0, 0}};
        ground.placementCount = 10;
        ground.kindsWithPlacements = 1;
        ground.mostPlacements = 10;

        city.units = 1;
        city.cell = 64;
        city.ground_res = 4;
        city.styles = {{0, "house", kArchHouse, 3, 1, 2, 1, 2},
                       {1, "tower", kArchTower, 3.5f, 10, 20, 10, 20},
                       {2, "yard", kArchContainers, 3, 1, 1, 1, 1}};
        CityKind kind;
        kind.kindNumber = 1;
        kind.cells = 2;
        kind.base = -6;
        kind.buildingCount = 3;
        kind.vehicleCount = 2;
        kind.vehiclesOnDecks = 1;
        city.kinds = {kind};
        city.fileKindCount = 1;
        city.buildings = {{1, 2, 5, 5, 1, 0, 0.5f, 1, {0.5f, 0.5f, 0.5f}, 40},
                          {-10, 4, 4, 3, 1, 0, 0.2f, 0, {0.5f, 0.5f, 0.5f}, 0},
                          {8, -8, 6, 4, 0, 1, 0, 2, {0.4f, 0.4f, 0.4f}, 0}};
        CityVehicle deck;
        deck.length = 40;
        deck.mode = 2;
        CityVehicle street;
        street.length = 30;
        city.vehicles = {deck, street};
        city.kindMap = {-1, 0};
        city.trafficDensity = 1;
    }
};

// A plan over the fixture: plots on a title kind's cell (1, 1), on bare ground with its own
// ground (2, 2) and without (3, 0); an arterial and a local street, an expressway line along
// z = 100 and a raised road over the arterial.
CityPlan appliedPlan()
{
    CityPlan plan;
    plan.cell = 8;
    plan.columns = 32;
    plan.rows = 32;
    plan.cellClass.assign(32 * 32, 1);
    plan.cellClass[size_t(12) * 32 + 12] = 9; // a corridor cell under (96, 97)
    plan.groundRes = 4;
    StreetLine arterial;
    arterial.points = {4, 90, 250, 90};
    arterial.kind = 0;
    arterial.width = 24;
    arterial.live = true;
    StreetLine local;
    local.points = {150, 10, 150, 250};
    local.kind = 4;
    local.width = 8;
    local.live = true;
    StreetLine dead = arterial;
    dead.live = false;
    plan.streets = {arterial, local, dead};
    DesignLine line;
    line.points = {0, 200, -1, 255, 200, -3};
    line.pointFlags = {0, 0};
    line.expressway = 1;
    line.section = expresswaySection();
    line.section.collector_lanes = 1;
    plan.designLines = {line};
    StreetBridge raised;
    raised.points = {100, 70, -9, 100, 90, -9.5f, 100, 110, -9};
    raised.width = 12;
    raised.line = 0;
    plan.streetBridges = {raised};
    plan.buildings = {{84, 80, 6, 4, 1, 0, -30, {1, 5, 20}, 0.4f, false},
                      {100, 100, 5, 5, 0, 1, -12, {0, 1, 21}, 1.5f, true},
                      {150, 150, 8, 8, 1, 0, -20, {1, 5, 19}, 0.7f, false},
                      {230, 20, 4, 4, 1, 0, -9, {0, 1, 20}, 0.1f, false}};
    plan.roadsidePoints = {70, 70, 3.5f, 110, 110, 4, 140, 160, 4.8f};
    plan.cityCells = {{1, 1, 0, 2, 0, 2, false}, {2, 2, 2, 1, 2, 1, true}, {3, 0, 3, 1, 3, 0, false}};
    for (size_t c = 0; c < 3; ++c)
        for (int i = 0; i < 32; ++i)
            plan.groundSlices.push_back(uint8_t(i < 16 ? (i % 3 == 0 ? 4 : 20) : 7));
    return plan;
}

TEST(CityApplyPlanTest, APlanAndItsBakeGiveEqualCities)
{
    const CityPlan designed = appliedPlan();
    ApplyFixture direct;
    CityBuild::cityApplyPlan(direct.terrain, direct.ground, designed, direct.city);

    test::TempFolder folder;
    test::CityBakeFile file;
    const std::string key = "revision 4\n";
    file.header(key);
    file.plan(designed);
    folder.write("city_design.bin", file.asText());
    CityPlan read;
    std::string status;
    ASSERT_TRUE(readCityDesignBake(folder.root(), key, read, &status)) << status;
    ApplyFixture baked;
    CityBuild::cityApplyPlan(baked.terrain, baked.ground, read, baked.city);

    EXPECT_TRUE(direct.city == baked.city);
    EXPECT_EQ(direct.ground.placements, baked.ground.placements);
    EXPECT_EQ(direct.ground.placementRanges, baked.ground.placementRanges);
    EXPECT_EQ(direct.ground.placementCellRanges, baked.ground.placementCellRanges);
    // And the city holds the plan: three plot kinds and the cells the traffic made kinds for.
    const CitySet& city = direct.city;
    ASSERT_GE(city.kinds.size(), 4u);
    EXPECT_EQ(city.cellKind[1 * 4 + 1], 1);
    EXPECT_EQ(city.cellKind[2 * 4 + 2], 2);
    EXPECT_EQ(city.cellKind[0 * 4 + 3], 3);
    EXPECT_EQ(city.rasterCount, 2u);
    EXPECT_EQ(city.rasters.size(), 2u * 32);
    EXPECT_GT(city.vehicles.size(), 50u);
    std::set<float> modes;
    for (const CityVehicle& v : city.vehicles) {
        modes.insert(v.mode);
        EXPECT_GE(v.phase, 0);
        EXPECT_LT(v.phase, v.length);
    }
    EXPECT_EQ(modes, (std::set<float>{0, 1, 2, 3}));
}

TEST(CityApplyPlanTest, PlotsTakeTheirKinds)
{
    ApplyFixture f;
    const CityPlan plan = appliedPlan();
    CityBuild::cityApplyPlan(f.terrain, f.ground, plan, f.city);
    const CitySet& c = f.city;

    // On the title kind: its tower and containers carried over, not its house; its deck
    // vehicle left behind, as the plan has design lines; a raster slice though it has no
    // ground of its own.
    const CityKind& onTitle = c.kinds[1];
    EXPECT_EQ(onTitle.planMade, 1);
    EXPECT_EQ(onTitle.cells, 1u);
    EXPECT_EQ(onTitle.base, -6);
    EXPECT_EQ(onTitle.firstBuilding, 3u);
    EXPECT_EQ(onTitle.buildingCount, 4u);
    EXPECT_EQ(c.buildings[3], c.buildings[0]);
    EXPECT_EQ(c.buildings[4], c.buildings[2]);
    EXPECT_EQ(onTitle.vehiclesOnDecks, 0u);
    EXPECT_EQ(onTitle.noRaster, 0);
    EXPECT_EQ(onTitle.rasterSlice, 0u);
    // The plan's buildings, from the cell's centre (96, 96), heights turned into world y.
    const CityBuilding& first = c.buildings[5];
    EXPECT_EQ(first.x, 84 - 96.0f);
    EXPECT_EQ(first.z, 80 - 96.0f);
    EXPECT_EQ(first.halfWidth, 6);
    EXPECT_EQ(first.halfDepth, 4);
    EXPECT_EQ(first.height, 30);
    EXPECT_EQ(first.style, 1u);
    EXPECT_FLOAT_EQ(first.rank, 0.4f);
    EXPECT_FLOAT_EQ(c.buildings[6].rank, 2.999f);

    // On bare ground with its own: the ground's span over the cell, a raster slice.
    const CityKind& own = c.kinds[2];
    EXPECT_EQ(own.noRaster, 0);
    EXPECT_EQ(own.rasterSlice, 1u);
    EXPECT_FLOAT_EQ(own.base, -(5 + 4 * 0.5f));
    // Without: no raster, and slice 0.
    const CityKind& bare = c.kinds[3];
    EXPECT_EQ(bare.noRaster, 1);
    EXPECT_EQ(bare.rasterSlice, 0u);
    EXPECT_EQ(bare.buildingCount, 1u);

    // Every kind's vehicles form one range, in kind order.
    uint32_t next = 2;
    for (size_t k = 1; k < c.kinds.size(); ++k) {
        EXPECT_EQ(c.kinds[k].firstVehicle, next) << k;
        next += c.kinds[k].vehicleCount;
    }
    EXPECT_EQ(next, c.vehicles.size());
}

TEST(CityApplyPlanTest, ABuildingsToneFollowsItsCellAndPlace)
{
    // Plot cell (0, 0), building 0.
    const float g = 0.46f + 0.16f * unitHash(0xC1CF3FC3u ^ 0xF0CD66D8u);
    EXPECT_NEAR(g, 0.5875012f, 1e-6f);
    ApplyFixture f;
    CityPlan plan = appliedPlan();
    plan.cityCells = {{0, 0, 3, 1, 0, 0, false}};
    plan.groundSlices.resize(32);
    CityBuild::cityApplyPlan(f.terrain, f.ground, plan, f.city);
    const CityBuilding& b = f.city.buildings.back();
    EXPECT_NEAR(b.colour[0], 0.5875012f, 1e-6f);
    EXPECT_NEAR(b.colour[1], 0.5816262f, 1e-6f);
    EXPECT_NEAR(b.colour[2], 0.5698762f, 1e-6f);
}

TEST(CityApplyPlanTest, WhatIsLeftOut)
{
    // A plan for another ground_res adds nothing and leaves every cell without a kind.
    {
        ApplyFixture f;
        CityPlan plan = appliedPlan();
        plan.groundRes = 8;
        const CitySet before = f.city;
        f.city.cellKind = {5};
        CityBuild::cityApplyPlan(f.terrain, f.ground, plan, f.city);
        EXPECT_EQ(f.city.cellKind, std::vector<int32_t>(16, -1));
        EXPECT_EQ(f.city.kinds, before.kinds);
        EXPECT_EQ(f.city.vehicles, before.vehicles);
        EXPECT_TRUE(f.city.rasters.empty());
        EXPECT_EQ(f.ground.placements.size(), 10u);
    }
    // No traffic: the plots still come, with none of the plan's vehicles, and no other cell
    // gets a kind.
    {
        ApplyFixture f;
        f.city.trafficDensity = 0;
        CityBuild::cityApplyPlan(f.terrain, f.ground, appliedPlan(), f.city);
        EXPECT_EQ(f.city.kinds.size(), 4u);
        EXPECT_EQ(f.city.vehicles.size(), 2u);
    }
    // A replaced title kind gives the plot none of its buildings, but its deck vehicles stay
    // when the plan has no design lines.
    {
        ApplyFixture f;
        f.city.replaced = {0, 1};
        CityPlan plan = appliedPlan();
        plan.designLines.clear();
        CityBuild::cityApplyPlan(f.terrain, f.ground, plan, f.city);
        const CityKind& k = f.city.kinds[1];
        EXPECT_EQ(k.buildingCount, 2u);
        EXPECT_EQ(k.vehiclesOnDecks, 1u);
        EXPECT_EQ(f.city.vehicles[k.firstVehicle], f.city.vehicles[0]);
        EXPECT_EQ(k.rasterSlice, 0u);
        EXPECT_EQ(f.city.rasterCount, 2u);
    }
    // A title kind's cell without a plot gets a kind only for street vehicles: cell (0, 2) has
    // the local street nowhere near, so none; bare cells the expressway alone crosses do.
    {
        ApplyFixture f;
        CityBuild::cityApplyPlan(f.terrain, f.ground, appliedPlan(), f.city);
        EXPECT_EQ(f.city.cellKind[2 * 4 + 0], -1);
        const int32_t crossed = f.city.cellKind[3 * 4 + 0];
        ASSERT_GE(crossed, 0);
        const CityKind& k = f.city.kinds[size_t(crossed)];
        EXPECT_EQ(k.noRaster, 1);
        EXPECT_EQ(k.buildingCount, 0u);
        EXPECT_GE(k.top, 40);
        for (uint32_t v = 0; v < k.vehicleCount; ++v)
            EXPECT_EQ(f.city.vehicles[k.firstVehicle + v].mode, 1);
    }
}

TEST(CityApplyPlanTest, PlotTreesStayOnGreenGroundAndOffBuildings)
{
    ApplyFixture f;
    const CityPlan plan = appliedPlan();
    CityBuild::cityApplyPlan(f.terrain, f.ground, plan, f.city);
    const TerrainGround& g = f.ground;
    ASSERT_EQ(g.placementCellRanges.size(), 16u);
    // The title kind's plot has a raster: of the ten placements across texel row 2 of its class
    // plane, the two on texel 1 (class 4) go, and the corridor cell from (96, 96) to (104, 104)
    // takes the two at x = 96 and 102; then come its two plan trees.
    const uint32_t range = g.placementCellRanges[1 * 4 + 1];
    ASSERT_EQ(range, 2u);
    const auto [first, count] = g.placementRanges[range - 1];
    EXPECT_EQ(first, 10u);
    std::vector<float> indexes;
    for (uint32_t k = 0; k < count; ++k)
        indexes.push_back(g.placements[first + k][1]);
    std::sort(indexes.begin(), indexes.end());
    EXPECT_EQ(indexes, (std::vector<float>{0, 1, 2, 7, 8, 9, 262144, 262145}));
    for (uint32_t k = 0; k < count; ++k)
        EXPECT_EQ(g.placements[first + k][3], g.placements[first + k][1] < 100 ? 0.5f : 0.0f);
    EXPECT_EQ(g.placementKinds.back(),
              (std::array<float, 4>{float(g.placementRanges.back()[0]), float(g.placementRanges.back()[1]), 0, 0}));
    EXPECT_EQ(g.kindsWithPlacements, 2u);
    EXPECT_EQ(g.placementCount, g.placements.size());
    // The plots on no title kind have no range of their own.
    EXPECT_EQ(g.placementCellRanges[2 * 4 + 2], 0u);
    EXPECT_EQ(g.placementCellRanges[0 * 4 + 3], 0u);
}

TEST(CityApplyPlanTest, ShufflingIsTheSameForTheSameSeed)
{
    std::vector<std::array<float, 4>> a;
    for (int i = 0; i < 6; ++i)
        a.push_back({float(i), 0, 0, 0});
    std::vector<std::array<float, 4>> b = a;
    shuffleTreeRange(a, 1, 4, 77);
    shuffleTreeRange(b, 1, 4, 77);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a[0][0], 0);
    EXPECT_EQ(a[5][0], 5);
    std::vector<std::array<float, 4>> one = {{9, 0, 0, 0}};
    shuffleTreeRange(one, 0, 1, 5);
    EXPECT_EQ(one[0][0], 9);
}

TEST(PlanTrafficTest, LanesRunsAndSurfaces)
{
    ApplyFixture f;
    CityPlan plan = appliedPlan();
    const std::vector<RaisedRoadBox> boxes = raisedRoadBoxes(plan);
    const PlanSurface surface = planSurface(f.terrain, f.ground, plan, f.city, boxes, 1);
    bool onGround = true;
    // On the raised road, interpolated along its segment.
    EXPECT_FLOAT_EQ(surface(100, 85, onGround), -9.375f);
    EXPECT_FALSE(onGround);
    // On the title kind's cell: its base.
    EXPECT_EQ(surface(80, 120, onGround), -6);
    EXPECT_FALSE(onGround);
    // Elsewhere the ground: node column 5 at x = 160 is 15 x 0.5 up.
    EXPECT_FLOAT_EQ(surface(160, 200, onGround), -7.5f);
    EXPECT_TRUE(onGround);

    // An arterial 24 m wide has three lanes a side, one of 5 m one.
    const auto lateralOffsets = [&](float width) {
        CityPlan one;
        StreetLine s;
        s.points = {10, 30, 60, 30};
        s.kind = 0;
        s.width = width;
        s.live = true;
        one.streets = {s};
        CellVehicles lists;
        f.city.trafficDensity = 50;
        layStreetTraffic(f.terrain, one, 1, lists, 50, surface);
        std::set<float> offsets;
        for (const CityVehicle& v : lists[0])
            offsets.insert(std::round((v.z + 32 - 30) * 100) / 100);
        return offsets;
    };
    EXPECT_EQ(lateralOffsets(24), (std::set<float>{-8.75f, -5.45f, -2.15f, 2.15f, 5.45f, 8.75f}));
    EXPECT_EQ(lateralOffsets(5), (std::set<float>{-2.15f, 2.15f}));

    // A street piece shorter than 18 m and a segment shorter than 20 m lay nothing.
    CityPlan shortOnes;
    shortOnes.streets = {{{10, 10, 29, 10}, 4, 8, false, false, false, false, false, true},
                         {{50, 10, 80, 10}, 4, 8, false, false, false, false, false, true}};
    CellVehicles lists;
    layStreetTraffic(f.terrain, shortOnes, 1, lists, 100, surface);
    EXPECT_TRUE(lists[0].empty());
    EXPECT_TRUE(lists[1].empty());
    // Street vehicles off every raised road and title kind ride the ground.
    layStreetTraffic(f.terrain, plan, 1, lists, 1, surface);
    ASSERT_FALSE(lists[3 * 4 + 2].empty());
    for (const CityVehicle& v : lists[3 * 4 + 2])
        EXPECT_EQ(v.mode, 3);

    // No density, no line vehicles.
    layLineTraffic(f.terrain, plan, 1, lists, 0);
    for (const auto& list : lists)
        EXPECT_TRUE(list.empty());
    // The expressway runs 255 m at z = 200 in one run, cut at x = 64, 128 and 192: four
    // pieces in cells (0..3, 3), each with both directions' three lanes.
    layLineTraffic(f.terrain, plan, 1, lists, 10);
    for (uint32_t column = 0; column < 4; ++column) {
        std::set<float> lanes;
        for (const CityVehicle& v : lists[3 * 4 + column]) {
            lanes.insert(std::round((v.z + 224 - 200) * 100) / 100);
            EXPECT_EQ(v.mode, 1);
            EXPECT_NEAR(v.length, column < 3 ? 64 : 63, 1e-3);
        }
        EXPECT_EQ(lanes.size(), 6u) << column;
    }
}

TEST(PlanTrafficTest, PhasesStayInsideTheirStretch)
{
    EXPECT_EQ(wrapPhase(-0.5f, 10), 9.5f);
    EXPECT_EQ(wrapPhase(3, 10), 3);
    EXPECT_EQ(wrapPhase(10, 10), 0);
    EXPECT_EQ(wrapPhase(std::nanf(""), 10), 0);
    EXPECT_EQ(wrapPhase(1, 0), 0);
}

} // namespace
} // namespace qv
