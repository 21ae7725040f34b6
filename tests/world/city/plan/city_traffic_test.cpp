#include "world/city/plan/city_set.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace qv {
namespace {

// A city of one kind (number 5, base -2) on units of 1 m holding the given roads.
CitySet cityOf(std::vector<CityRoad> roads, float density = 1)
{
    CitySet city;
    city.units = 1;
    city.cell = 512;
    city.trafficDensity = density;
    CityKind kind;
    kind.kindNumber = 5;
    kind.base = -2;
    kind.roadCount = uint32_t(roads.size());
    city.kinds.push_back(kind);
    city.roads = std::move(roads);
    return city;
}

CityRoad street(float width, float length, bool deck = false)
{
    CityRoad road;
    road.width = width;
    road.x1 = length;
    road.deck = deck ? 1 : 0;
    return road;
}

bool runsBothWays(const std::vector<CityVehicle>& vehicles)
{
    bool forward = false, backward = false;
    for (const CityVehicle& v : vehicles)
        (v.dirX > 0 ? forward : backward) = true;
    return forward && backward;
}

TEST(CityTrafficTest, LanesFollowTheRoadsWidth)
{
    struct Case {
        CityRoad road;
        uint32_t lanes;
        float laneWidth;
        uint8_t singleLane;
    };
    const std::vector<Case> cases = {
        {street(5.4f, 100), 1, 3.3f, 1},      {street(5.5f, 100), 1, 3.3f, 0},    {street(20, 100), 3, 3.3f, 0},
        {street(20, 100, true), 2, 4.25f, 0}, {street(6, 100, true), 1, 3.5f, 0}, {street(60, 100, true), 6, 4.75f, 0},
    };
    for (const Case& c : cases) {
        CitySet city = cityOf({c.road});
        city.placeCityTraffic();
        const CityRoad& road = city.roads[0];
        EXPECT_EQ(road.lanes, c.lanes) << c.road.width;
        EXPECT_FLOAT_EQ(road.laneWidth, c.laneWidth) << c.road.width;
        EXPECT_EQ(road.singleLane, c.singleLane) << c.road.width;
    }
}

TEST(CityTrafficTest, ASingleLaneStreetRunsOneWayAndTwoLanesBoth)
{
    CitySet narrow = cityOf({street(5.4f, 600)});
    narrow.placeCityTraffic();
    ASSERT_FALSE(narrow.vehicles.empty());
    const float way = narrow.vehicles[0].dirX;
    for (const CityVehicle& v : narrow.vehicles) {
        EXPECT_EQ(v.dirX, way);
        EXPECT_EQ(v.mode, 0);
        EXPECT_GE(v.phase, 0);
        EXPECT_LT(v.phase, 600);
    }
    CitySet wide = cityOf({street(5.5f, 600)});
    wide.placeCityTraffic();
    EXPECT_TRUE(runsBothWays(wide.vehicles));
}

TEST(CityTrafficTest, PhasesOfSparseTrafficStayOnTheirRoad)
{
    // At a low density the spacing is many times a road's length, and a vehicle's jitter
    // alone can take its start before the road's beginning: the phase is wrapped onto it.
    std::vector<CityRoad> roads;
    for (int k = 0; k < 200; ++k)
        roads.push_back(street(8 + 0.01f * float(k), 30 + float(k)));
    CitySet city = cityOf(roads, 0.02f);
    city.placeCityTraffic();
    ASSERT_GT(city.vehicles.size(), 10u);
    for (const CityVehicle& v : city.vehicles) {
        EXPECT_GE(v.phase, 0);
        EXPECT_LT(v.phase, v.length);
    }
}

TEST(CityTrafficTest, ShortRoadsAndNoDensityLayNoVehicles)
{
    CitySet shortRoad = cityOf({street(8, 23.9f), street(8, 30, true)});
    shortRoad.placeCityTraffic();
    for (const CityVehicle& v : shortRoad.vehicles)
        EXPECT_EQ(v.length, 30);
    CitySet none = cityOf({street(8, 500), street(20, 500, true)}, 0);
    none.motorwayWidths = {20};
    none.placeCityTraffic();
    EXPECT_TRUE(none.vehicles.empty());
    EXPECT_EQ(none.roads[0].lanes, 1u);
    EXPECT_EQ(none.roads[1].motorway, 1);
    EXPECT_EQ(none.kinds[0].vehicleCount, 0u);
}

TEST(CityTrafficTest, HalfTheDensityDoublesTheSpacing)
{
    CitySet full = cityOf({street(8, 3000)});
    full.placeCityTraffic();
    CitySet half = cityOf({street(8, 3000)}, 0.5f);
    half.placeCityTraffic();
    ASSERT_FALSE(half.vehicles.empty());
    EXPECT_NEAR(double(half.vehicles.size()) / double(full.vehicles.size()), 0.5, 0.05);
}

TEST(CityTrafficTest, MotorwayCarriagewaysFindTheirPartner)
{
    // Two decks 40 m apart: each runs one way, offset from the median; a partner 100 m away
    // is not one.
    CityRoad left = street(16, 800, true);
    CityRoad right = street(16, 800, true);
    right.z0 = right.z1 = 40;
    CitySet pair = cityOf({left, right});
    pair.motorwayWidths = {16.03f};
    pair.placeCityTraffic();
    EXPECT_EQ(pair.roads[0].motorway, 1);
    EXPECT_EQ(pair.roads[0].lanes, 3u);
    EXPECT_FLOAT_EQ(pair.roads[0].laneWidth, 3.75f);
    EXPECT_FLOAT_EQ(pair.roads[0].medianOffset, -20);
    EXPECT_EQ(pair.roads[0].side, 2u);
    EXPECT_FLOAT_EQ(pair.roads[1].medianOffset, 20);
    EXPECT_EQ(pair.roads[1].side, 1u);
    for (const CityVehicle& v : pair.vehicles) {
        EXPECT_EQ(v.mode, 2);
        EXPECT_FLOAT_EQ(v.yStart, -2 - 0.3f);
    }

    right.z0 = right.z1 = 100;
    CitySet apart = cityOf({left, right});
    apart.motorwayWidths = {16};
    apart.placeCityTraffic();
    EXPECT_EQ(apart.roads[0].medianOffset, 0);
    EXPECT_EQ(apart.roads[0].side, 0u);
    EXPECT_TRUE(runsBothWays(apart.vehicles));
}

TEST(CityTrafficTest, AnAbsurdRoadLaysABoundedNumber)
{
    CitySet city = cityOf({street(8, 1e30f), street(8, std::nanf(""))});
    city.placeCityTraffic();
    EXPECT_LE(city.vehicles.size(), 2u * 1024u);
}

TEST(CityKindExtentsTest, TopsAndReaches)
{
    CitySet city;
    city.units = 1;
    city.cell = 100;
    city.parapet_m = 1.1f;
    city.styles = {{0, "house", 0, 3, 1, 1, 2, 2}, {1, "office", 2, 3.5f, 10, 20, 10, 20}};
    CityBuilding house;
    house.halfWidth = 5;
    house.halfDepth = 3;
    house.height = 6;
    CityBuilding office;
    office.style = 1;
    office.halfWidth = 5;
    office.halfDepth = 4;
    office.height = 70;
    city.buildings = {house, office};
    struct Case {
        uint32_t first, count;
        float top;
    };
    // The house's roof rises 0.577 x 3 + 0.5 m; the tall office's max(1.1 + 3.4, 4 x 3.5, 28, 36).
    const std::vector<Case> cases = {{0, 0, 0}, {0, 1, 6 + 2.231f}, {1, 1, 70 + 36}};
    for (const Case& c : cases) {
        CityKind kind;
        kind.firstBuilding = c.first;
        kind.buildingCount = c.count;
        city.cityKindExtents(kind, 0);
        EXPECT_NEAR(kind.top, c.top, 1e-4) << c.first << " " << c.count;
        EXPECT_EQ(kind.reach, 0); // wholly inside the cell
    }
    city.buildings[0].x = 60;
    CityKind kind;
    kind.buildingCount = 1;
    city.cityKindExtents(kind, 2);
    EXPECT_NEAR(kind.top, 6 + 2.231f + 2, 1e-4);
    EXPECT_NEAR(kind.reach, 60 + 5 - 50, 1e-4);
}

} // namespace
} // namespace qv
