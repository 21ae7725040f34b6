#include "designer_fixture.h"
#include "world/city/plan/stadium_shape.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

using test::DesignerFixture;

// Two terrain cells of 256 units side by side at a metre a unit; the first holds title kind 1,
// which the plan file replaces, with the buildings given (x, z from the cell's centre, half
// extents, height 30 m, style tower). The plan covers both in 1 m cells of park.
struct SetPieceGround : DesignerFixture {
    CityPlan plan;

    SetPieceGround(uint8_t replacedBy, const std::vector<std::array<float, 4>>& buildings)
    {
        terrain.grid_width = 2;
        terrain.grid_height = 1;
        terrain.cell = 256;
        terrain.map = {1, 0};
        terrain.kinds.resize(1);
        city.replaced = {0, replacedBy};
        city.kindMap = {-1, 0};
        CityKind kind;
        kind.kindNumber = 1;
        kind.base = -3;
        kind.buildingCount = uint32_t(buildings.size());
        city.kinds = {kind};
        CityStyle tower;
        tower.arch = kArchTower;
        city.styles = {tower};
        for (const auto& b : buildings) {
            CityBuilding building;
            building.x = b[0];
            building.z = b[1];
            building.halfWidth = b[2];
            building.halfDepth = b[3];
            building.height = 30;
            city.buildings.push_back(building);
        }
        plan.cell = 1;
        plan.columns = 512;
        plan.rows = 256;
        plan.cityColumnMax = 1;
        plan.cityRowMax = 0;
        plan.cellClass.assign(size_t(512) * 256, uint8_t(PlanCell::park));
        plan.quietMask.assign(size_t(512) * 256, 1);
        designer.units = 1;
        designer.plan = &plan;
    }
    uint8_t classAt(uint32_t c, uint32_t r) const { return plan.cellClass[size_t(r) * plan.columns + c]; }
};

// A stadium piece of 200 x 199 m and a row of 199 or 200 cells beside it.
TEST(SetPieces, StadiumSiteAreas)
{
    const struct {
        float rowX, rowHalf;
        size_t sites;
    } cases[] = {{-0.5f, 99.4f, 0}, {0, 99.9f, 1}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.sites ? "40,000 m2" : "39,999 m2");
        SetPieceGround g(2, {{0, -0.5f, 99.9f, 99.4f}, {k.rowX, 99.5f, k.rowHalf, 0.4f}});
        g.designer.replaceSetPieces();
        ASSERT_EQ(g.plan.stadiumSites.size(), 3 * k.sites);
        if (k.sites) {
            EXPECT_NEAR(g.plan.stadiumSites[0], 128, 1e-3f);
            EXPECT_NEAR(g.plan.stadiumSites[1], 128, 1e-3f);
            EXPECT_FLOAT_EQ(g.plan.stadiumSites[2], -3); // the kind's base
        }
        // Either way the piece's cells are opened up to land and lose their quiet mark.
        EXPECT_EQ(g.classAt(128, 128), uint8_t(PlanCell::land));
        EXPECT_EQ(g.classAt(128, 227), uint8_t(PlanCell::land));
        EXPECT_EQ(g.plan.quietMask[size_t(128) * 512 + 128], 0);
        EXPECT_EQ(g.classAt(10, 10), uint8_t(PlanCell::park));
        EXPECT_TRUE(g.plan.setPieceBlockId.empty());
    }
}

// A stadium piece drawn over a terrain cell without a title kind stands on the ground there
// and gets its car park.
TEST(SetPieces, StadiumOffTheKindsStandsOnTheGround)
{
    const struct {
        bool ground;
        float base;
    } cases[] = {{false, 0}, {true, -12}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.ground);
        SetPieceGround g(2, {{256, 0, 99.9f, 99.9f}});
        if (k.ground)
            g.designer.groundHeight = [](float, float) { return 12.0f; };
        g.designer.replaceSetPieces();
        ASSERT_EQ(g.plan.stadiumSites.size(), 3u);
        EXPECT_NEAR(g.plan.stadiumSites[0], 384, 1e-3f);
        EXPECT_FLOAT_EQ(g.plan.stadiumSites[2], k.base);
        g.designer.placeStadiums();
        ASSERT_EQ(g.plan.stadiums.size(), 1u);
        EXPECT_GT(g.plan.stadiums[0].bays, 0u);
        EXPECT_EQ(g.plan.stats.stadiumBays, g.plan.stadiums[0].bays);
    }
}

TEST(SetPieces, BlockAreas)
{
    // Two towers 20 m square whose reaches of 18 m meet, and one apart.
    SetPieceGround g(1, {{-60, 0, 10, 10}, {-20, 0, 10, 10}, {60, 0, 10, 10}});
    g.city.buildings[1].height = 50;
    for (uint32_t c = 0; c < 512; ++c) // a canal the reach does not cross
        g.plan.cellClass[size_t(200) * 512 + c] = uint8_t(PlanCell::water);
    g.designer.replaceSetPieces();
    EXPECT_EQ(g.plan.stats.setPieceBlocks, 2u);
    ASSERT_EQ(g.plan.setPieceBlockHeight.size(), 2u);
    EXPECT_FLOAT_EQ(g.plan.setPieceBlockHeight[0], 50);
    EXPECT_FLOAT_EQ(g.plan.setPieceBlockHeight[1], 30);
    const auto id = [&](uint32_t c, uint32_t r) { return g.plan.setPieceBlockId[size_t(r) * 512 + c]; };
    EXPECT_EQ(id(68, 128), 1);  // inside the first tower
    EXPECT_EQ(id(98, 128), 1);  // between the two
    EXPECT_EQ(id(188, 128), 2); // inside the third
    // 17.5 m past the third's edge is in, 18.5 m out.
    EXPECT_EQ(id(188, 128 + 10 + 17), 2);
    EXPECT_EQ(id(188, 128 + 10 + 18), 0);
    EXPECT_EQ(g.classAt(188, 128 + 10 + 17), uint8_t(PlanCell::land));
    EXPECT_EQ(g.classAt(188, 128 + 10 + 18), uint8_t(PlanCell::park));
    const float deepest = *std::max_element(g.plan.setPieceBlockDepth.begin(), g.plan.setPieceBlockDepth.end());
    EXPECT_FLOAT_EQ(deepest, 1);
    uint32_t cells = 0;
    for (uint16_t v : g.plan.setPieceBlockId)
        cells += v != 0;
    EXPECT_FLOAT_EQ(g.plan.stats.setPieceHa, float(cells) / 10000);
}

// A flat face 40 units square over the cell's centre, its corners at y (down) against the
// kind's base of -3: drawn only when it rises more than 3 m.
TEST(SetPieces, OnlyTallFacesAreDrawn)
{
    for (int16_t y : {-6, -7}) {
        SCOPED_TRACE(y);
        SetPieceGround g(1, {});
        TerrainKind& model = g.terrain.kinds[0];
        model.vertices = {{-20, y, -20}, {20, y, -20}, {-20, y, 20}, {20, y, 20}};
        TerrainQuad face;
        face.corners = {0, 1, 2, 3};
        model.quads = {face};
        g.designer.replaceSetPieces();
        EXPECT_EQ(g.plan.stats.setPieceBlocks, y == -7 ? 1u : 0u);
        if (y == -7) {
            ASSERT_EQ(g.plan.setPieceBlockHeight.size(), 1u);
            EXPECT_FLOAT_EQ(g.plan.setPieceBlockHeight[0], 4);
            EXPECT_EQ(g.plan.setPieceBlockId[size_t(128) * 512 + 128], 1);
        } else {
            EXPECT_TRUE(g.plan.setPieceBlockId.empty());
        }
    }
}

TEST(SetPieces, NothingReplaced)
{
    SetPieceGround g(0, {{0, 0, 50, 50}});
    g.city.replaced.clear();
    const CityPlan before = g.plan;
    g.designer.replaceSetPieces();
    EXPECT_EQ(g.plan, before);
}

// Three by three terrain cells of 8 plan cells of 6.5 m; the middle one is a tower whose
// footprint is plan cells 10..12 both ways.
struct PlazaGround : DesignerFixture {
    CityPlan plan;

    explicit PlazaGround(bool footprint)
    {
        terrain.grid_width = terrain.grid_height = 3;
        terrain.map = {0, 0, 0, 0, 1, 0, 0, 0, 0};
        city.kindMaterial = {0, 2};
        params.cellsPerTerrainCell = 8;
        plan.cell = 6.5f;
        plan.columns = plan.rows = 24;
        plan.cityColumnMax = plan.cityRowMax = 2;
        plan.cellClass.assign(24 * 24, uint8_t(PlanCell::land));
        for (uint32_t r = 10; footprint && r < 13; ++r)
            for (uint32_t c = 10; c < 13; ++c)
                plan.cellClass[r * 24 + c] = uint8_t(PlanCell::titleGround);
        plan.cellClass[11 * 24 + 16] = uint8_t(PlanCell::water);
        designer.plan = &plan;
    }
    PlanCell at(uint32_t c, uint32_t r) const { return PlanCell(plan.cellClass[r * 24 + c]); }
};

TEST(TowerPlazas, ReachOf28Metres)
{
    PlazaGround g(true);
    g.designer.plazasRoundTowers();
    EXPECT_EQ(g.plan.plazas, (std::vector<float>{65, 65, 84.5f, 84.5f, 25}));
    EXPECT_EQ(g.plan.stats.towerPlazas, 1u);
    // Cell centres 22.75 m out along one axis and 16.25 m along the other lie 27.96 m from
    // the footprint; 29.25 m straight out is past 28.25 m.
    EXPECT_EQ(g.at(16, 12), PlanCell::built);
    EXPECT_EQ(g.at(16, 15), PlanCell::built);
    EXPECT_EQ(g.at(17, 12), PlanCell::land);
    EXPECT_EQ(g.at(16, 16), PlanCell::land);
    EXPECT_EQ(g.at(16, 11), PlanCell::water);
    EXPECT_EQ(g.at(11, 11), PlanCell::titleGround);
    uint32_t built = 0;
    for (uint8_t c : g.plan.cellClass)
        built += c == uint8_t(PlanCell::built);
    EXPECT_FLOAT_EQ(g.plan.stats.towerPlazasHa, float(built) * 42.25f / 10000);
}

TEST(TowerPlazas, NoFootprintNoPlaza)
{
    PlazaGround g(false);
    g.designer.plazasRoundTowers();
    EXPECT_TRUE(g.plan.plazas.empty());
    EXPECT_EQ(g.plan.stats.towerPlazas, 0u);
    EXPECT_EQ(g.at(16, 12), PlanCell::land);
}

// Open land of 5 m cells round the origin, 1.2 km square.
struct StadiumGround : DesignerFixture {
    CityPlan plan;

    StadiumGround()
    {
        plan.originX = plan.originZ = -600;
        plan.cell = 5;
        plan.columns = plan.rows = 240;
        plan.cellClass.assign(240 * 240, uint8_t(PlanCell::land));
        designer.units = 1;
        designer.plan = &plan;
        const float extent = 600;
        designer.lineSamples.reset(-extent, -extent, extent, extent, 48);
        designer.lineSegments.reset(-extent, -extent, extent, extent, 96);
    }
};

TEST(Stadiums, CandidatesAndTheirSites)
{
    {
        StadiumGround g;
        g.plan.stadiumSites = {0, 0};
        g.designer.placeStadiums();
        EXPECT_TRUE(g.plan.stadiums.empty());
    }
    StadiumGround g;
    g.plan.stadiumSites = {-250, -250, 0, 250, 250, 0, 9};
    g.designer.placeStadiums();
    ASSERT_EQ(g.plan.stadiums.size(), 2u);
    EXPECT_EQ(g.plan.stats.stadiums, 2u);
    EXPECT_NE(stadiumShape(g.plan.stadiums[0].seed).roofKind, stadiumShape(g.plan.stadiums[1].seed).roofKind);
    uint32_t built = 0, bays = 0;
    for (uint8_t c : g.plan.cellClass)
        built += c == uint8_t(PlanCell::built);
    for (const StadiumSite& s : g.plan.stadiums) {
        bays += s.bays;
        EXPECT_NEAR(s.facingCos * s.facingCos + s.facingSin * s.facingSin, 1, 1e-5f);
        uint32_t rowBays = 0;
        for (const ParkingRow& row : s.parkingRows)
            rowBays += uint32_t(std::lround((row.end - row.start) / 2.5f * 2));
        EXPECT_EQ(rowBays, s.bays);
        EXPECT_EQ(g.designer.cellClassAt(s.x, s.z), PlanCell::built);
    }
    EXPECT_GT(bays, 0u);
    EXPECT_EQ(g.plan.stats.stadiumBays, bays);
    EXPECT_FLOAT_EQ(g.plan.stats.stadiumSitesHa, float(built) * 25 / 10000);

    // The same sites again on water: no car park, no cells marked, the stadium still stands.
    StadiumGround wet;
    std::fill(wet.plan.cellClass.begin(), wet.plan.cellClass.end(), uint8_t(PlanCell::water));
    wet.plan.stadiumSites = {-250, -250, 0};
    wet.designer.placeStadiums();
    ASSERT_EQ(wet.plan.stadiums.size(), 1u);
    EXPECT_EQ(wet.plan.stadiums[0].bays, 0u);
    EXPECT_FLOAT_EQ(wet.plan.stats.stadiumSitesHa, 0);
}

// The first three stadiums take three styles; the fourth takes the first value drawn at its
// site, as a stadium alone there does.
TEST(Stadiums, StylesOfTheFirstThree)
{
    StadiumGround g;
    g.plan.stadiumSites = {-250, -250, 0, 250, 250, 0, -250, 250, 0, 250, -250, 0};
    g.designer.placeStadiums();
    ASSERT_EQ(g.plan.stadiums.size(), 4u);
    std::vector<int32_t> styles;
    for (size_t i = 0; i < 3; ++i)
        styles.push_back(stadiumShape(g.plan.stadiums[i].seed).roofKind);
    std::sort(styles.begin(), styles.end());
    EXPECT_EQ(styles, (std::vector<int32_t>{0, 1, 2}));
    StadiumGround alone;
    alone.plan.stadiumSites = {250, -250, 0};
    alone.designer.placeStadiums();
    ASSERT_EQ(alone.plan.stadiums.size(), 1u);
    EXPECT_EQ(g.plan.stadiums[3].seed, alone.plan.stadiums[0].seed);
}

TEST(Stadiums, RingAndAccessRoads)
{
    StadiumGround g;
    g.plan.stadiumSites = {0, 0, 0};
    g.designer.placeStadiums();
    // A street across the far end of the long axis.
    const StadiumSite& s = g.plan.stadiums[0];
    const StadiumShape shape = stadiumShape(s.seed);
    const float reach = shape.halfLength + shape.siteOffset + 40;
    StreetLine street;
    street.kind = 0;
    street.width = 24;
    street.live = true;
    street.points = {reach * s.facingCos + 300 * s.facingSin, reach * s.facingSin - 300 * s.facingCos,
                     reach * s.facingCos - 300 * s.facingSin, reach * s.facingSin + 300 * s.facingCos};
    g.designer.addLine(street);
    g.designer.layStadiumSites();
    ASSERT_EQ(g.plan.streets.size(), 6u);
    const StreetLine& ring = g.plan.streets[1];
    EXPECT_TRUE(ring.noEnds);
    EXPECT_EQ(ring.points.size(), 2u * 121);
    EXPECT_FLOAT_EQ(ring.points[0], ring.points[240]);
    EXPECT_EQ(g.plan.stats.stadiumRoads, 5u);
    EXPECT_EQ(g.plan.stats.stadiumRoadsMet, 1u);
    const StreetLine& out = g.plan.streets[2];
    EXPECT_TRUE(out.startJoined && out.endJoined);
    // It ends a metre past the street's centre line.
    const float end = out.points[2] * s.facingCos + out.points[3] * s.facingSin;
    EXPECT_NEAR(end, reach + 1, 1e-2f);
    for (size_t k = 3; k < 6; ++k)
        EXPECT_FALSE(g.plan.streets[k].endJoined);
}

TEST(Stadiums, AccessRoadsEndAtTheSitesEdge)
{
    const struct {
        const char* name;
        bool water; // everything round the stadium is water
        float reach;
    } cases[] = {{"water past the site", true, 350}, {"no reach past the site", false, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        StadiumGround g;
        g.params.stadiumRoadReach = k.reach;
        g.plan.stadiumSites = {0, 0, 0};
        g.designer.placeStadiums();
        if (k.water)
            std::replace(g.plan.cellClass.begin(), g.plan.cellClass.end(), uint8_t(PlanCell::land),
                         uint8_t(PlanCell::water));
        g.designer.layStadiumSites();
        const StadiumShape shape = stadiumShape(g.plan.stadiums[0].seed);
        // The march is not stopped inside the site, and ends at its last 4 m step before
        // the site's edge plus 6 m.
        const float clear = shape.siteOffset - shape.ringRoadOffset + 6;
        ASSERT_EQ(g.plan.streets.size(), 5u);
        EXPECT_EQ(g.plan.stats.stadiumRoadsMet, 0u);
        for (size_t r = 1; r < 5; ++r) {
            const std::vector<float>& pts = g.plan.streets[r].points;
            EXPECT_FLOAT_EQ(std::hypot(pts[2] - pts[0], pts[3] - pts[1]), 4 * std::floor(clear / 4)) << r;
        }
    }
}

TEST(Stadiums, WaterAcrossACarParkSplitsItsRows)
{
    StadiumGround dry, split;
    dry.plan.stadiumSites = split.plan.stadiumSites = {0, 0, 0};
    dry.designer.placeStadiums();
    const StadiumSite& s = dry.plan.stadiums[0];
    // A channel 10 m wide across the long axis, 60 m from the centre on the + side.
    for (uint32_t r = 0; r < 240; ++r)
        for (uint32_t c = 0; c < 240; ++c) {
            const float x = -600 + (float(c) + 0.5f) * 5, z = -600 + (float(r) + 0.5f) * 5;
            const float a = x * s.facingCos + z * s.facingSin;
            if (a > 57 && a < 63)
                split.plan.cellClass[size_t(r) * 240 + c] = uint8_t(PlanCell::water);
        }
    split.designer.placeStadiums();
    const StadiumSite& t = split.plan.stadiums[0];
    EXPECT_EQ(t.seed, s.seed);
    EXPECT_LT(t.bays, s.bays);
    EXPECT_GT(t.parkingRows.size(), s.parkingRows.size());
    for (const ParkingRow& row : t.parkingRows)
        EXPECT_FALSE(row.start < 60 && row.end > 60) << "a row runs over the channel";
}

} // namespace
} // namespace qv
