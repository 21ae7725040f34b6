#include "world/stage_build/city_build.h"

#include "temp_folder.h"
#include "world/bake/city_bake.h"
#include "world/bake/city_bake_file.h"
#include "world/city/design/city_designer.h"
#include "world/city/plan/city_design_params.h"
#include "world/city/plan/city_set.h"
#include "world/city/structures/city_struct_result.h"
#include "world/ground/terrain_build_steps.h"
#include "world/stage_build/city_ground_fixture.h"
#include "world/stage_build/city_ground_step.h"
#include "world/terrain/ground_meadow.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

namespace qv {
namespace {

// Stands in for the designer's driver and the apply: records what it was handed, designs one
// arterial and, when applying, adds one ground slice to the city.
class StubSteps : public CityDesignSteps {
public:
    void design(CityDesigner& designer, CityPlan& plan) override
    {
        ++designs;
        units = designer.units;
        cellsPerTerrainCell = designer.params->cellsPerTerrainCell;
        hadEdge = bool(designer.edgeFirst) && bool(designer.edgeSecond);
        if (designer.groundHeight)
            heightAtOrigin = designer.groundHeight(0, 0);
        if (designer.isWater)
            waterAtOrigin = designer.isWater(1, 1);
        plan = CityPlan{};
        plan.groundRes = groundRes != 0 ? groundRes : designer.params->groundRes;
        designer.plan = &plan;
        StreetLine line;
        line.points = {0, 0, 100, 0};
        line.width = 20;
        line.live = true;
        plan.streets.push_back(line);
        plan.stats.designSeconds = 1.5;
        designer.error = failure;
        if (cancelDuring != nullptr)
            cancelDuring->store(true);
    }
    void apply(const TerrainSet&, TerrainGround&, const CityPlan&, CitySet& city) override
    {
        ++applies;
        city.kinds.emplace_back();
    }

    int designs = 0;
    int applies = 0;
    float units = 0;
    uint32_t cellsPerTerrainCell = 0;
    bool hadEdge = false;
    float heightAtOrigin = -1;
    bool waterAtOrigin = false;
    uint32_t groundRes = 0;
    std::string failure;
    std::atomic<bool>* cancelDuring = nullptr;
};

// A one-cell terrain of 256 units at 0.25 m a unit over a 3 x 3 node ground, with a city read
// from a city.txt of the test's own.
struct CityFixture {
    test::TempFolder folder{"city_build"};
    TerrainSet terrain;
    TerrainGround ground;
    GroundMeadow meadow;
    CitySet city;
    CityDesignResult result;
    StubSteps steps;

    CityFixture()
    {
        terrain.grid_width = 1;
        terrain.grid_height = 1;
        terrain.cell = 256;
        terrain.units = 0.25f;
        terrain.map = {1};
        terrain.kinds.resize(1);
        ground.heightsPerCell = 2;
        ground.heightsAcross = 3;
        ground.heightsDown = 3;
        ground.heights = {10, 20, 30, 10, 20, 30, 10, 20, 30};
        ground.heightStep = 0.5f;
        ground.heightBase = 2;
        ground.texelsPerCell = 2;
        ground.texelsAcross = 2;
        ground.texelsDown = 2;
        ground.cover = {1, 0, 0, 0};
        folder.write("city.txt", "version 1\nkind 1 cells 1 base 0\nend\n");
        std::string error;
        EXPECT_TRUE(city.readCityTxt(folder.root(), 1, 1, 1, &error, 0.25f, 256)) << error;
    }

    void design(bool useBake, const std::atomic<bool>* cancel = nullptr, CityPlan* planOut = nullptr)
    {
        result = CityDesignResult{};
        CityBuild::cityDesign(terrain, ground, meadow, city, result, planOut, folder.root().string(), useBake, cancel,
                              steps);
    }

    void writeBake(const CityPlan& plan, const std::string& key)
    {
        test::CityBakeFile file;
        file.header(key);
        file.plan(plan);
        folder.write("city_design.bin", file.asText());
    }
};

CityPlan bakedPlan()
{
    CityPlan plan;
    StreetLine line;
    line.points = {0, 0, 0, 200};
    line.kind = 4;
    line.width = 8;
    line.live = true;
    plan.streets = {line, line};
    plan.streets[1].points = {-100, 100, 100, 100};
    plan.cityCells.resize(3);
    plan.groundSlices.assign(3 * 2 * 128 * 128, 0); // two rasters a cell, as the bake must hold
    plan.interchangeCount = 2;
    plan.motorwayHalfWidth = 14;
    return plan;
}

TEST(CityBuildTest, ACurrentBakeIsTakenIntoTheRoadNet)
{
    CityFixture f;
    f.design(false);
    ASSERT_TRUE(f.result.designed);
    const std::string key = f.result.key;
    ASSERT_FALSE(key.empty());
    f.writeBake(bakedPlan(), key);
    f.steps = StubSteps{};
    CityPlan applied;
    f.design(true, nullptr, &applied);
    EXPECT_TRUE(f.result.baked);
    EXPECT_EQ(f.result.bakeStatus, "baked (city_design.bin)");
    EXPECT_EQ(f.steps.designs, 0);
    EXPECT_EQ(f.steps.applies, 1);
    EXPECT_TRUE(f.result.designed);
    EXPECT_TRUE(f.result.error.empty());
    EXPECT_EQ(f.result.cityCellCount, 3u);
    EXPECT_EQ(f.result.interchangeCount, 2u);
    EXPECT_EQ(f.result.motorwayHalfWidth, 14);
    EXPECT_EQ(f.result.sliceCount, 2); // one slice added by each apply
    // Two crossing locals cut each other in two: four pieces, in map units.
    ASSERT_EQ(f.result.roadNet.pieces.size(), 4 * kRoadPieceValues);
    EXPECT_EQ(f.result.roadNet.pieces[2], 0);
    EXPECT_EQ(f.result.roadNet.pieces[3], 400);
    EXPECT_EQ(f.result.roadNet.pieces[9], 4);
    EXPECT_GT(f.result.roadNet.cols, 0u);
    EXPECT_EQ(applied.streets, bakedPlan().streets);
    EXPECT_EQ(cityDesignHeadline(f.result).rfind("designed (world/city/design): baked (city_design.bin, "
                                                 "world/bake/city_bake.h), read in ",
                                                 0),
              0u);

    // The same bake under another key is stale: the plan is designed instead.
    f.writeBake(bakedPlan(), key + "input elsewhere.txt none\n");
    f.design(true);
    EXPECT_FALSE(f.result.baked);
    EXPECT_EQ(f.steps.designs, 1);
    EXPECT_TRUE(f.result.designed);
    EXPECT_EQ(f.result.bakeStatus.rfind("city_design.bin is stale: ", 0), 0u) << f.result.bakeStatus;
    ASSERT_EQ(f.result.roadNet.pieces.size(), kRoadPieceValues);
    EXPECT_EQ(f.result.roadNet.pieces[5], 2); // the stub's arterial
}

TEST(CityBuildTest, EachBakeStatusLeadsToADesign)
{
    struct Case {
        const char* name;
        bool useBake;
        std::string file; // empty: none
        std::string status;
    };
    const std::vector<Case> cases = {
        {"not asked", false, "QVCD", "not asked"},
        {"no file", true, "", "no bake (city_design.bin)"},
        {"not a bake", true, "JUNK and more bytes", "city_design.bin is not a bake"},
    };
    for (const Case& c : cases) {
        CityFixture f;
        if (!c.file.empty())
            f.folder.write("city_design.bin", c.file);
        f.design(c.useBake);
        EXPECT_EQ(f.result.bakeStatus, c.status) << c.name;
        EXPECT_FALSE(f.result.baked) << c.name;
        EXPECT_EQ(f.steps.designs, 1) << c.name;
        EXPECT_TRUE(f.result.designed) << c.name;
        EXPECT_EQ(cityDesignHeadline(f.result), "designed (world/city/design): at load, 1.5 s + 0.00 s applied (" +
                                                    c.status + "); 0 cells, 1 ground slices; ")
            << c.name;
    }
}

TEST(CityBuildTest, AChangedCityTxtMakesTheBakeStale)
{
    CityFixture f;
    f.design(false);
    f.writeBake(bakedPlan(), f.result.key);
    f.folder.write("city.txt", "version 1\nkind 1 cells 2 base 0\nend\n");
    f.design(true);
    EXPECT_EQ(f.result.bakeStatus, "city_design.bin is stale: city.txt changed since it was baked");
    EXPECT_TRUE(f.result.designed);
}

TEST(CityBuildTest, ABakeOfAnImpossibleGroundResIsRefused)
{
    CityFixture f;
    f.design(false);
    CityPlan plan = bakedPlan();
    plan.groundRes = 0;
    f.writeBake(plan, f.result.key);
    f.design(true);
    EXPECT_EQ(f.result.bakeStatus,
              "city_design.bin is damaged: its ground rasters are 0 texels a side, outside 1 to 4096");
    EXPECT_EQ(f.steps.designs, 2);
}

TEST(CityBuildTest, MeasuresThatCannotBeDesignedAreRefused)
{
    struct Case {
        const char* name;
        float terrainUnits, cityUnits, terrainCell;
        uint32_t groundRes;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"no units", 0, 0, 256, 128,
         "the city is not designed: neither the terrain nor city.txt says how many metres a map unit is"},
        {"units no number", std::nanf(""), 0, 256, 128,
         "the city is not designed: neither the terrain nor city.txt says how many metres a map unit is"},
        {"no cell", 0.25f, 0, 0, 128, "the city is not designed: the terrain states no cell size"},
        {"ground_res 0", 0.25f, 0, 256, 0, "the city is not designed: its ground_res (0) is outside 1 to 4096"},
        {"ground_res -1", 0.25f, 0, 256, uint32_t(-1),
         "the city is not designed: its ground_res (4294967295) is outside 1 to 4096"},
    };
    for (const Case& c : cases) {
        CityFixture f;
        f.terrain.units = c.terrainUnits;
        f.city.units = c.cityUnits;
        f.terrain.cell = c.terrainCell;
        f.city.ground_res = c.groundRes;
        f.design(true);
        EXPECT_EQ(f.result.error, c.error) << c.name;
        EXPECT_FALSE(f.result.designed) << c.name;
        EXPECT_EQ(f.steps.designs + f.steps.applies, 0) << c.name;
    }
}

TEST(CityBuildTest, TheCitysUnitsServeWhenTheTerrainHasNone)
{
    CityFixture f;
    f.terrain.units = 0;
    f.city.units = 0.25f;
    f.design(false);
    EXPECT_EQ(f.steps.units, 0.25f);
    // 0.25 x 256 / 6.5 / 4 = 2.46 coarse cells: 2 of 4 plan cells.
    EXPECT_EQ(f.steps.cellsPerTerrainCell, 8u);
    f.terrain.cell = 1;
    f.design(false);
    EXPECT_EQ(f.steps.cellsPerTerrainCell, 4u);
}

TEST(CityBuildTest, ADesignThatFailsOrIsCancelledAppliesNothing)
{
    CityFixture f;
    f.steps.failure = "the motorway could not be traced";
    f.design(false);
    EXPECT_FALSE(f.result.designed);
    EXPECT_EQ(f.result.error,
              "the city's design failed, so nothing of it is applied: the motorway could not be traced");
    EXPECT_EQ(f.steps.applies, 0);

    CityFixture g;
    std::atomic<bool> cancel{false};
    g.steps.cancelDuring = &cancel;
    CityPlan untouched;
    untouched.cell = 99;
    g.design(true, &cancel, &untouched);
    EXPECT_FALSE(g.result.designed);
    EXPECT_TRUE(g.result.error.empty());
    EXPECT_EQ(g.result.bakeStatus, "no bake (city_design.bin)");
    EXPECT_FALSE(g.result.key.empty());
    EXPECT_EQ(untouched.cell, 99);
    EXPECT_EQ(g.steps.applies, 0);
    EXPECT_EQ(g.city.kinds.size(), 1u);

    CityFixture h;
    h.steps.groundRes = 64;
    h.design(false);
    EXPECT_FALSE(h.result.designed);
    EXPECT_EQ(h.result.error, "the plan's ground rasters are 64 texels a side and the city's 128, so the plan is not "
                              "applied");
    EXPECT_EQ(h.steps.applies, 0);
}

TEST(CityBuildTest, TheGroundQueriesReadTheGround)
{
    CityFixture f;
    f.design(false);
    EXPECT_FALSE(f.steps.hadEdge);
    // Node (0, 0): 10 x 0.5 + 2 units, at 0.25 m a unit.
    EXPECT_FLOAT_EQ(f.steps.heightAtOrigin, 7 * 0.25f);
    EXPECT_TRUE(f.steps.waterAtOrigin);

    f.meadow.zoneAcross = 2;
    f.meadow.zoneDown = 1;
    f.meadow.zoneTexelsPerUnit = 1;
    f.meadow.urban = {255, 0, 0, 255};
    f.ground.heightsAcross = 1; // a ground of one node answers 0
    f.ground.heights.resize(3);
    f.design(false);
    EXPECT_TRUE(f.steps.hadEdge);
    EXPECT_EQ(f.steps.heightAtOrigin, 0);
}

// The ground build's city step with the designed plan kept, for the bake's maker to write.
class PlanKeepingStep : public GroundCityStep {
public:
    void run(GroundBuild& build, const std::string& folder, const std::atomic<bool>* cancel) const override
    {
        DesignerSteps steps;
        steps.threads = 2;
        buildCity(folder, *build.set, *build.ground, build.border, true, &plan, build.city, build.meadow, build.design,
                  build.structures, build.cityNote, false, 1, cancel, steps);
    }

    mutable CityPlan plan;
};

std::vector<uint8_t> bakeOf(const CityPlan& plan, const std::string& key)
{
    test::CityBakeFile file;
    file.header(key);
    file.plan(plan);
    return file.bytes;
}

// A city designed on a ground build, baked as the bake's maker writes it, then built again by
// the program's own city step from that bake: the two builds give the same city.
TEST(CityBuildTest, ACityReadFromTheBakeOfItsDesignIsTheCityDesigned)
{
    test::CityFolder folder;
    ASSERT_TRUE(folder.ready);
    GroundBuildParams params;
    params.folder = folder.root;
    params.heightsPerCell = params.texelsPerCell = 8;
    params.tasks = 2;
    PlanKeepingStep designing;
    GroundBuild designed;
    terrainBuildSteps(designed, params, nullptr, nullptr, nullptr, &designing);
    ASSERT_TRUE(designed.design.designed) << designed.design.error << designed.cityNote;
    const CityPlan& plan = designing.plan;
    // The interchange's slip roads, which are no trumpet's ramps.
    ASSERT_FALSE(plan.slipRoads.empty());
    const std::string& key = designed.design.key;
    const std::vector<uint8_t> bake = bakeOf(plan, key);
    std::ofstream(folder.root + "/city_design.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(bake.data()), std::streamsize(bake.size()));

    // Every field the bake holds is read: written again, the plan gives the same bytes.
    CityPlan read;
    std::string status;
    ASSERT_TRUE(readCityDesignBake(folder.root, key, read, &status)) << status;
    EXPECT_EQ(read.slipRoads, plan.slipRoads);
    EXPECT_EQ(bakeOf(read, key), bake);

    CityGroundStep baking;
    baking.buildAll = true;
    baking.useBake = true;
    baking.threads = 2;
    GroundBuild baked;
    terrainBuildSteps(baked, params, nullptr, nullptr, nullptr, &baking);
    const CityDesignResult& a = designed.design;
    const CityDesignResult& b = baked.design;
    ASSERT_TRUE(b.designed) << b.error;
    EXPECT_TRUE(b.baked);
    EXPECT_EQ(b.bakeStatus, "baked (city_design.bin)");
    EXPECT_EQ(b.slipRoads.size(), a.trumpetRamps.size() + plan.slipRoads.size());
    EXPECT_EQ(b.slipRoads, a.slipRoads);
    EXPECT_EQ(b.roadNet, a.roadNet);
    EXPECT_EQ(b.stats, a.stats);
    EXPECT_EQ(b.designLines, a.designLines);
    EXPECT_EQ(b.trumpetRamps, a.trumpetRamps);
    EXPECT_EQ(b.streetBridges, a.streetBridges);
    EXPECT_EQ(b.stadiums, a.stadiums);
    EXPECT_EQ((std::vector<uint32_t>{b.interchangeCount, b.cityCellCount, uint32_t(b.sliceCount)}),
              (std::vector<uint32_t>{a.interchangeCount, a.cityCellCount, uint32_t(a.sliceCount)}));
    EXPECT_EQ(b.motorwayHalfWidth, a.motorwayHalfWidth);
    EXPECT_EQ(b.key, key);

    // What the city's build made of it: the applied city, the ground under it and the structures.
    ASSERT_TRUE(baked.city && designed.city);
    EXPECT_TRUE(*baked.city == *designed.city);
    EXPECT_EQ(baked.ground->heights, designed.ground->heights);
    EXPECT_EQ(baked.ground->cover, designed.ground->cover);
    EXPECT_EQ(baked.ground->buildingVertices, designed.ground->buildingVertices);
    const CityStructResult& s = baked.structures;
    const CityStructResult& t = designed.structures;
    EXPECT_TRUE(s.built);
    EXPECT_EQ(s.designedSlipRoads, t.designedSlipRoads);
    EXPECT_EQ(s.motorway, t.motorway);
    EXPECT_GT(s.motorway.slipRoadTriangles, 0u);
    EXPECT_EQ(s.mesh.vertices, t.mesh.vertices);
    EXPECT_EQ(s.chunks, t.chunks);
    EXPECT_EQ(s.trench, t.trench);
    EXPECT_EQ(s.stadiums, t.stadiums);
}

// A folder whose city is read but not built (the city not asked for) keeps its ground open as
// a folder without a city does: the sites' meadows laid, and their scrub sown into the forest
// map, the same texels as the same folder's ground with no city.txt at all.
TEST(CityBuildTest, ACityReadButNotBuiltLeavesTheMeadowsOfAGroundWithoutOne)
{
    test::CityFolder folder;
    ASSERT_TRUE(folder.ready);
    // Two sites with meadow round them on the generated coast's land.
    std::ofstream(folder.root + "/landuse.txt", std::ios::binary)
        << "site 30 12800 -1536 ground meadow core 20\nsite 40 16000 0 core 25\n";
    GroundBuildParams params;
    params.folder = folder.root;
    params.heightsPerCell = params.texelsPerCell = 8;
    params.tasks = 2;
    CityGroundStep reading;
    reading.useBake = false;
    reading.threads = 2;
    GroundBuild read;
    terrainBuildSteps(read, params, nullptr, nullptr, nullptr, &reading);
    ASSERT_TRUE(read.ground && read.city);
    EXPECT_FALSE(read.city->built);

    std::filesystem::remove(folder.root + "/city.txt");
    GroundBuild open;
    terrainBuildSteps(open, params, nullptr, nullptr, nullptr, &reading);
    ASSERT_TRUE(open.ground && open.border.built);
    ASSERT_FALSE(open.meadow.colour.empty()) << "the generated coast has meadow sites";
    EXPECT_EQ(read.meadow.colour, open.meadow.colour);
    EXPECT_EQ(read.ground->forestMap, open.ground->forestMap);
}

} // namespace
} // namespace qv
