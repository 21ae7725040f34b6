#include "designer_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

// A terrain of 8 x 3 cells of 10 units (a metre each), two plan cells a terrain cell. Tile
// kind 1 is dry (one water face of two), 2 mostly water (two of three); 3, 4 and 5 are the
// city's kinds A, B and C in row 1, columns 3 to 5:
//   row 0: 2 1 1 1 1 1 1 0
//   row 1: 1 1 1 A B C 1 1
//   row 2: 1 1 1 1 1 1 1 1
// A's ground layer reads 2, 4 (green), 5 (water), 6 (the title's); B is a landmark replaced by
// the plan, its layer 4, 6, 2, 2; C's layer lies past the end of the city's layers. B's base
// lies 2.4 m from A's, C's 3 m.
struct ClassifyFixture : test::DesignerFixture {
    CityPlan plan;

    ClassifyFixture()
    {
        terrain.grid_width = 8;
        terrain.grid_height = 3;
        terrain.cell = 10;
        TerrainKind dry, wet;
        dry.quads.resize(2);
        dry.quads[0].cover = kCoverWater;
        wet.quads.resize(3);
        wet.quads[0].cover = wet.quads[1].cover = kCoverWater;
        terrain.kinds = {dry, wet, dry, dry, dry};
        terrain.map = {2, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 3, 4, 5, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

        city.kinds.resize(3);
        city.kinds[0].kindNumber = 3;
        city.kinds[1].kindNumber = 4;
        city.kinds[1].base = -2.4f;
        city.kinds[1].landmark = 1;
        city.kinds[2].kindNumber = 5;
        city.kinds[2].base = -3;
        city.kindMap = {-1, -1, -1, 0, 1, 2};
        city.replaced = {0, 0, 0, 0, 1, 0};
        city.ground_res = 2;
        city.rasters = {2, 4, 5, 6, 0, 0, 0, 0, 4, 6, 2, 2, 0, 0, 0, 0};

        params.cellsPerTerrainCell = 2;
        params.citySmoothCells = 1;
        params.cityThreshold = 0.01f;
        params.cityMarginCells = 1;
        designer.units = 1;
        designer.plan = &plan;
    }

    // The plan's classes as one string a row: ~ water, . outside, L land, P park, T the
    // title's ground, M landmark, B built.
    std::vector<std::string> classRows() const
    {
        const std::string glyphs = ".L~PTUBMpcr";
        std::vector<std::string> out(plan.rows);
        for (uint32_t r = 0; r < plan.rows; ++r)
            for (uint32_t c = 0; c < plan.columns; ++c)
                out[r] += glyphs[plan.cellClass[r * plan.columns + c]];
        return out;
    }
};

TEST(ClassifyCellsTest, ClassesAndLevelsOfAGeneratedPlan)
{
    ClassifyFixture f;
    f.designer.classifyCells();

    // The city's cells widened by one terrain cell, and the plan two beyond that.
    EXPECT_EQ(f.plan.cityColumnMin, 2);
    EXPECT_EQ(f.plan.cityRowMin, 0);
    EXPECT_EQ(f.plan.cityColumnMax, 6);
    EXPECT_EQ(f.plan.cityRowMax, 2);
    EXPECT_EQ(f.designer.terrainColumn0, 0);
    EXPECT_EQ(f.designer.terrainRow0, -2);
    EXPECT_EQ(f.plan.columns, 18u);
    EXPECT_EQ(f.plan.rows, 14u);
    EXPECT_FLOAT_EQ(f.plan.cell, 5);
    EXPECT_FLOAT_EQ(f.plan.originX, 0);
    EXPECT_FLOAT_EQ(f.plan.originZ, -20);

    // Off the map is water, as are kind 0 and the mostly wet kind; C without a layer is land.
    const std::vector<std::string> expected = {
        "~~~~~~~~~~~~~~~~~~", "~~~~~~~~~~~~~~~~~~", "~~~~~~~~~~~~~~~~~~", "~~~~~~~~~~~~~~~~~~", "~~............~~~~",
        "~~............~~~~", "......LLPLLL....~~", "......~TMMLL....~~", "................~~", "................~~",
        "~~~~~~~~~~~~~~~~~~", "~~~~~~~~~~~~~~~~~~", "~~~~~~~~~~~~~~~~~~", "~~~~~~~~~~~~~~~~~~",
    };
    EXPECT_EQ(f.classRows(), expected);

    std::vector<uint8_t> levels(f.plan.columns * f.plan.rows, 0);
    for (uint32_t r : {6u, 7u})
        for (uint32_t c = 6; c < 12; ++c)
            levels[r * f.plan.columns + c] = c < 10 ? 1 : 2;
    EXPECT_EQ(f.plan.levelIndex, levels);
    EXPECT_TRUE(f.designer.titleDecks.empty());
    EXPECT_TRUE(f.designer.towers.empty());
}

TEST(ClassifyCellsTest, NoCityKindLeavesThePlanAsItWas)
{
    ClassifyFixture f;
    f.city.kindMap = {-1, -1, -1, -1, -1, -1};
    f.designer.classifyCells();
    EXPECT_EQ(f.plan, CityPlan());
}

TEST(ClassifyCellsTest, LevelsPastTheByteReadTheLast)
{
    test::DesignerFixture f;
    CityPlan plan;
    const uint32_t kinds = 260;
    f.terrain.grid_width = kinds;
    f.terrain.grid_height = 1;
    f.terrain.cell = 10;
    f.terrain.kinds.resize(kinds);
    f.city.kindMap.assign(kinds + 1, -1);
    for (uint32_t k = 0; k < kinds; ++k) {
        f.terrain.map.push_back(uint16_t(k + 1));
        CityKind kind;
        kind.kindNumber = k + 1;
        kind.base = -10.0f * float(k);
        f.city.kinds.push_back(kind);
        f.city.kindMap[k + 1] = int32_t(k);
    }
    f.params.cellsPerTerrainCell = 1;
    f.params.cityThreshold = 0.01f;
    f.designer.units = 1;
    f.designer.plan = &plan;
    f.designer.classifyCells();

    ASSERT_EQ(plan.columns, kinds + 4);
    const auto levelOfColumn = [&](uint32_t column) { return plan.levelIndex[2 * plan.columns + 2 + column]; };
    EXPECT_EQ(levelOfColumn(0), 1);
    EXPECT_EQ(levelOfColumn(253), 254);
    EXPECT_EQ(levelOfColumn(254), 255);
    EXPECT_EQ(levelOfColumn(259), 255);
}

TEST(ClassifyCellsTest, GathersTheTitlesDecksRampFeetAndTowers)
{
    ClassifyFixture f;
    f.city.motorwayWidths = {30.05f};
    CityRoad motorway, deck, street;
    motorway.deck = deck.deck = 1;
    motorway.width = 30;
    motorway.x0 = -5;
    motorway.x1 = 5;
    deck.width = 8;
    deck.x0 = -4;
    deck.x1 = 4;
    deck.z0 = deck.z1 = 2;
    deck.y1 = -4; // four metres up at its end
    street.width = 8;
    street.x1 = 4;
    f.city.roads = {motorway, deck, street};
    f.city.kinds[0].roadCount = 3;
    f.city.styles = {CityStyle{}};
    f.city.styles[0].arch = 5;
    CityBuilding tower;
    tower.x = 1;
    tower.z = -1;
    tower.halfWidth = tower.halfDepth = 1;
    tower.height = 20;
    f.city.buildings = {tower, tower};
    f.city.kinds[0].buildingCount = 1;
    f.city.kinds[1].firstBuilding = 1; // on the replaced kind: kept out
    f.city.kinds[1].buildingCount = 1;
    f.city.meshPoints = {-2, -1, 2, -1, 2, 3};
    f.city.meshes = {{0, 3, 12}};
    f.city.kinds[2].meshCount = 1;
    f.designer.classifyCells();

    // A's centre is (35, 15) metres, C's (55, 15).
    ASSERT_EQ(f.designer.titleStreets.size(), 2u);
    EXPECT_FLOAT_EQ(f.designer.titleStreets[0].x0, 30);
    EXPECT_FLOAT_EQ(f.designer.titleStreets[0].width, 30);
    EXPECT_FLOAT_EQ(f.designer.titleStreets[1].z1, 17);
    ASSERT_EQ(f.designer.titleDecks.size(), 1u);
    const CityDesigner::TitleDeck& d = f.designer.titleDecks[0];
    EXPECT_EQ(std::vector<float>({d.x0, d.z0, d.x1, d.z1, d.h0, d.h1, d.width}),
              std::vector<float>({31, 17, 39, 17, 0, 4, 8}));
    ASSERT_EQ(f.designer.rampFeet.size(), 1u);
    const RampFoot& foot = f.designer.rampFeet[0];
    EXPECT_EQ(std::vector<float>({foot.x, foot.z, foot.dirX, foot.dirZ, foot.width}),
              std::vector<float>({31, 17, -1, 0, 8}));
    ASSERT_EQ(f.designer.towers.size(), 2u);
    const TitleTower& t = f.designer.towers[0];
    EXPECT_EQ(std::vector<float>({t.x, t.z, t.halfAlong, t.height, float(t.fromMesh)}),
              std::vector<float>({36, 14, 1, 20, 0}));
    const TitleTower& m = f.designer.towers[1];
    EXPECT_EQ(std::vector<float>({m.x, m.z, m.halfAlong, m.halfAcross, m.height, float(m.fromMesh)}),
              std::vector<float>({55, 16, 2, 2, 12, 1}));

    // The tower and the mesh stand on built ground; water under them stays water.
    const auto cls = [&](float x, float z) { return f.designer.cellClassAt(x, z); };
    EXPECT_EQ(cls(36, 14), PlanCell::built);
    EXPECT_EQ(cls(55, 16), PlanCell::built);
    EXPECT_EQ(cls(32.5f, 17.5f), PlanCell::water);
}

TEST(ClassifyCellsTest, GreenGroundAndEnclosedPocketsBecomeParks)
{
    // A city of 7 x 7 terrain cells of kind A round one dry cell of no city kind: a pocket of
    // four plan cells. Green ground, when laid, covers all of A.
    struct Case {
        const char* name;
        bool green;
        uint32_t pocketMaxCells;
        PlanCell pocket;
        PlanCell beside;
        uint32_t greenParks;
        uint32_t givenBack;
    };
    const std::vector<Case> cases = {
        {"a pocket", false, 30, PlanCell::park, PlanCell::land, 0, 0},
        {"too large a pocket", false, 0, PlanCell::outside, PlanCell::land, 0, 0},
        {"green ground", true, 0, PlanCell::outside, PlanCell::park, 1, 0},
        {"green round a pocket", true, 30, PlanCell::park, PlanCell::land, 1, 1},
    };
    for (const Case& c : cases) {
        test::DesignerFixture f;
        CityPlan plan;
        f.terrain.grid_width = f.terrain.grid_height = 7;
        f.terrain.cell = 10;
        f.terrain.kinds.resize(2);
        f.terrain.map.assign(49, 2);
        f.terrain.map[3 * 7 + 3] = 1;
        f.city.kinds.resize(1);
        f.city.kinds[0].kindNumber = 2;
        f.city.kindMap = {-1, -1, 0};
        f.city.ground_res = 1;
        f.city.rasters = {uint8_t(c.green ? 4 : 2), 0};
        f.params.cellsPerTerrainCell = 2;
        f.params.cityThreshold = 0.01f;
        f.params.cityMarginCells = 0;
        f.params.parkSmoothRadius = 5;
        f.params.parkErodeRadius = 0;
        f.params.parkThreshold = 0.5f;
        f.params.parkMinHa = 0.1f;
        f.params.pocketMaxCells = c.pocketMaxCells;
        f.designer.units = 1;
        f.designer.plan = &plan;
        f.designer.classifyCells();

        // The pocket's plan cells start at (10, 10); those of the terrain cell left of it at (8, 10).
        const size_t pocket = 10 * plan.columns + 10, beside = 10 * plan.columns + 8;
        EXPECT_EQ(PlanCell(plan.cellClass[pocket]), c.pocket) << c.name;
        EXPECT_EQ(PlanCell(plan.cellClass[beside]), c.beside) << c.name;
        EXPECT_EQ(plan.stats.greenParks, c.greenParks) << c.name;
        EXPECT_EQ(plan.stats.greenGivenBack, c.givenBack) << c.name;
        EXPECT_EQ(plan.turnMask[beside], c.givenBack) << c.name;
        EXPECT_FLOAT_EQ(plan.stats.pocketParksKm2, c.pocket == PlanCell::park ? 1e-4f : 0) << c.name;
    }
}

// Two islands of kind A, terrain columns 0 to 2 and 4 to 6 of three rows, with a cell of the
// given tile kind between them in every row (1 dry, 2 mostly water).
struct TwoIslands : test::DesignerFixture {
    CityPlan plan;

    explicit TwoIslands(uint16_t between)
    {
        terrain.grid_width = 7;
        terrain.grid_height = 3;
        terrain.cell = 10;
        TerrainKind wet;
        wet.quads.resize(1);
        wet.quads[0].cover = kCoverWater;
        terrain.kinds = {TerrainKind{}, wet, TerrainKind{}};
        terrain.map.assign(21, 3);
        for (uint32_t r = 0; r < 3; ++r)
            terrain.map[r * 7 + 3] = between;
        city.kinds.resize(1);
        city.kinds[0].kindNumber = 3;
        city.kindMap = {-1, -1, -1, 0};
        params.cellsPerTerrainCell = 2;
        params.cityThreshold = 0.01f;
        params.cityMarginCells = 0;
        designer.units = 1;
        designer.plan = &plan;
    }
};

TEST(ClassifyCellsTest, QuietAndDowntownPointsMarkTheirIslands)
{
    TwoIslands f(2);
    f.city.downtown = {5, 15, 25, 5}; // both on the left island
    f.city.quiet = {65, 15};
    f.designer.classifyCells();

    EXPECT_EQ(f.plan.stats.downtownIslands, 1u);
    EXPECT_EQ(f.plan.stats.quietIslands, 1u);
    EXPECT_FLOAT_EQ(f.plan.stats.downtownKm2, 36 * 25 / 1e6f);
    // The left island's plan cells are columns and rows 4 to 9, the right's columns 12 to 17.
    for (uint32_t r = 0; r < f.plan.rows; ++r)
        for (uint32_t c = 0; c < f.plan.columns; ++c) {
            const size_t i = r * f.plan.columns + c;
            const bool onIsland = r >= 4 && r <= 9;
            EXPECT_EQ(f.plan.downtownMask[i], onIsland && c >= 4 && c <= 9 ? 1 : 0) << c << ", " << r;
            EXPECT_EQ(f.plan.quietMask[i], onIsland && c >= 12 && c <= 17 ? 1 : 0) << c << ", " << r;
        }
    // Coarse cells of 4 x 4 plan cells, each read at its cell (2, 2): only coarse cell (1, 1)
    // samples downtown, at the island's deepest.
    std::vector<float> depth(6 * 4, 0.0f);
    depth[1 * 6 + 1] = 1;
    EXPECT_EQ(f.plan.downtownDepth, depth);
}

TEST(ClassifyCellsTest, TheCityEdgeFieldMovesTheEdge)
{
    TwoIslands f(1);
    f.params.pocketMaxCells = 0; // else the dry cells, enclosed, are a park already
    f.designer.edgeFirst = [](float x, float) { return x < 40 ? 1.0f : 0.0f; };
    f.designer.classifyCells();

    // Row 6 of the plan: the dry cells between the islands join the city at the land's level,
    // the right island leaves it.
    const size_t row = 6 * f.plan.columns;
    std::string classes;
    for (uint32_t c = 0; c < f.plan.columns; ++c)
        classes += char('0' + f.plan.cellClass[row + c]);
    EXPECT_EQ(classes, "2222111111110000002222");
    EXPECT_EQ(f.plan.levelIndex[row + 10], 1);
    EXPECT_TRUE(f.plan.downtownMask.empty());
    EXPECT_TRUE(f.plan.quietMask.empty());
}

TEST(ClassifyCellsTest, TheMotorwayCorridorTakesLandAndDryWater)
{
    struct Case {
        const char* name;
        bool waterQuery;
        std::string row6;
        float waterKm2;
    };
    const std::vector<Case> cases = {
        {"water stays water", false, "2222999999229999992222", 0},
        {"the ground calls it dry", true, "9999999999999999999999", 20 * 25 / 1e6f},
    };
    for (const Case& c : cases) {
        TwoIslands f(2);
        DesignLine line;
        line.points = {-20, 15, 0, 90, 15, 0};
        f.plan.designLines = {line};
        f.plan.motorwayHalfWidth = 4;
        f.designer.indexMotorway();
        if (c.waterQuery)
            f.designer.isWater = [](float, float) { return false; };
        f.designer.classifyCells();

        // Rows 6 and 7 lie within 4 m of the line; the row below is untouched.
        for (uint32_t row : {6u, 7u, 8u}) {
            std::string classes;
            for (uint32_t col = 0; col < f.plan.columns; ++col)
                classes += char('0' + f.plan.cellClass[row * f.plan.columns + col]);
            EXPECT_EQ(classes, row < 8 ? c.row6 : "2222111111221111112222") << c.name << " row " << row;
        }
        EXPECT_FLOAT_EQ(f.plan.stats.corridorWaterKm2, c.waterKm2) << c.name;
    }
}

TEST(ClassifyCellsTest, AFootprintInTheCorridorStaysBuilt)
{
    // A footprint mesh of 20 m, too low to hold the corridor back, on the left island at
    // (15, 15) m, on the motorway's line.
    TwoIslands f(2);
    f.terrain.kinds.push_back(TerrainKind{});
    f.terrain.map[1 * 7 + 1] = 4;
    f.city.kinds.push_back(CityKind{});
    f.city.kinds[1].kindNumber = 4;
    f.city.kinds[1].meshCount = 1;
    f.city.kindMap.push_back(1);
    f.city.meshPoints = {-2, -2, 2, 2};
    f.city.meshes = {{0, 2, 20}};
    DesignLine line;
    line.points = {-20, 15, 0, 90, 15, 0};
    f.plan.designLines = {line};
    f.plan.motorwayHalfWidth = 4;
    f.designer.indexMotorway();
    f.designer.classifyCells();

    ASSERT_EQ(f.designer.towers.size(), 1u);
    EXPECT_EQ(f.designer.cellClassAt(15, 15), PlanCell::built);
    EXPECT_EQ(f.designer.cellClassAt(7.5f, 17.5f), PlanCell::built);
    EXPECT_EQ(f.designer.cellClassAt(2.5f, 17.5f), PlanCell::corridor);
}

TEST(ClassifyCellsTest, AWaterCrossingsEndPiersReserveTheirGround)
{
    // The line runs over the water south of the islands at z -5 m; its default section is
    // 17.65 m wide each side, so with 4 m piers 2 m off the deck's edge the pier squares of
    // 10 m half width stand 21.65 m to its left, at x 18 m and 42 m.
    for (const bool pylons : {true, false}) {
        TwoIslands f(2);
        DesignLine line;
        line.points = {-20, -5, 0, 90, -5, 0};
        WaterCrossing crossing;
        crossing.start = 40;
        crossing.end = 60;
        crossing.hasPylons = pylons;
        line.crossings = {crossing};
        f.plan.designLines = {line};
        f.plan.motorwayHalfWidth = 1;
        f.designer.indexMotorway();
        f.designer.classifyCells();

        const PlanCell pier = pylons ? PlanCell::corridor : PlanCell::land;
        const auto cls = [&](float x, float z) { return f.designer.cellClassAt(x, z); };
        EXPECT_EQ(cls(17.5f, 17.5f), pier) << pylons;
        EXPECT_EQ(cls(42.5f, 17.5f), pier) << pylons;
        EXPECT_EQ(cls(7.5f, 17.5f), PlanCell::land) << pylons;
        EXPECT_EQ(cls(17.5f, 27.5f), PlanCell::land) << pylons;
        EXPECT_EQ(cls(37.5f, 17.5f), PlanCell::water) << pylons;
    }
}

} // namespace
} // namespace qv
