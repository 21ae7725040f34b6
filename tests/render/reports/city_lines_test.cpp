// The city lines of the terrain section and the city's status, on a small ground made here.
#include "render/reports/city_lines.h"

#include "render/reports/small_ground.h"
#include "world/city/plan/city_set.h"
#include "world/render_settings/renderer_options.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

class CityLinesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        options.terrainMode = TerrainMode::advanced;
        options.terrainCity = true;
        stage.options = &options;
        test::makeSmallGround(stage);
        stage.cityAllowed = true;
        stage.cityReady = true;
        stage.city = std::make_unique<CitySet>();
        CitySet& city = *stage.city;
        city.loaded = true;
        city.units = 0.5f;
        city.kinds.resize(3);
        city.buildings.resize(40);
        city.trees.resize(7);
        city.roads.resize(5);
        city.vehicles.resize(9);
    }

    TerrainStage stage{TerrainStageTasks{}};
    RendererOptions options;
};

TEST_F(CityLinesTest, TheStatusByWhatStandsInTheWay)
{
    EXPECT_EQ(cityStatus(stage), "");
    stage.cityReady = false;
    EXPECT_EQ(cityStatus(stage), "the backend is not ready to draw it: the title's own buildings are drawn");
    stage.cityNotReadyReason = "its programs are being made";
    EXPECT_EQ(cityStatus(stage), "the backend is not ready to draw it (its programs are being made): the title's own "
                                 "buildings are drawn");
    stage.city->loaded = false;
    EXPECT_EQ(cityStatus(stage), "no city loaded");
    stage.cityGivenUp = true;
    stage.cityGivenUpReason = "out of memory";
    EXPECT_EQ(cityStatus(stage), "the backend could not draw it (out of memory): the ground is built without it and "
                                 "the title's own buildings are drawn");
    stage.cityAllowed = false;
    EXPECT_EQ(cityStatus(stage), "this backend does not draw the city: the title's own buildings are drawn");
    options.terrainCity = false;
    EXPECT_EQ(cityStatus(stage), "not asked (modern.terrain_city = false)");
    stage.options = nullptr;
    EXPECT_EQ(cityStatus(stage), "not asked (modern.terrain_city = false)");
    EXPECT_EQ(describeCity(stage), "");
}

TEST_F(CityLinesTest, ACityNotDrawnGivesOneLineWithItsNotes)
{
    options.terrainCity = false;
    EXPECT_EQ(describeCity(stage),
              "    city: 3 kinds, 40 buildings, 7 trees in the file; not asked (modern.terrain_city = false)\n");
    stage.city->planNotes = "no such street class; ";
    EXPECT_EQ(describeCity(stage), "    city: 3 kinds, 40 buildings, 7 trees in the file; not asked "
                                   "(modern.terrain_city = false); city_plan.txt: no such street class; \n");
    stage.city->notes = "units from the ground; ";
    EXPECT_NE(describeCity(stage).find("= false); units from the ground; city_plan.txt: no such"), std::string::npos);
    stage.city.reset();
    EXPECT_EQ(describeCity(stage), "    city: the folder carries no city.txt\n");
    stage.cityNote = "no city";
    EXPECT_EQ(describeCity(stage), "    city: no city\n");
}

TEST_F(CityLinesTest, ADrawnCityWithoutADesign)
{
    stage.cityGroups[kCityNear] = {0, 4, 30};
    stage.cityGroups[kCityMiddle] = {0, 2, 10};
    stage.cityGroups[kCityFar] = {0, 1, 5};
    stage.cityGroups[kCityCascade0] = {0, 3, 20};
    stage.cityGroups[kCityCars] = {0, 2, 12};
    stage.cityCellsCulled = 6;
    stage.cityBuildingsLeft = {7, 8, 9};
    stage.cityCarsLeft = {1, 2, 3};
    stage.cascadeBuildingsUnspanned = {0, 4, 11};
    stage.cascadeChunksUnspanned = {0, 1, 6};
    stage.meadow.cityTexels = 200;
    stage.meadow.thinTexels = 50;
    stage.meadow.faintTexels = 20;
    stage.meadow.closedPocketsKm2 = 0.25f;
    stage.meadow.colourAcross = 64;
    stage.meadow.colourDown = 32;
    stage.meadow.colourTexelsPerUnit = 0.125f;
    stage.meadow.mips.resize(6);
    stage.meadow.seconds = 0.5;
    EXPECT_EQ(describeCity(stage),
              "    city: 3 kinds, 40 buildings, 7 trees in the file; drawn; this frame 4 + 2 cells in view (6 culled; "
              "1 of them, 5 buildings, in the far pass), 30 near + 10 far buildings; casters 20 / 0 / 0 (left out as "
              "spanning no texel's centre of their cascade's map 0 / 4 / 11 buildings, 0 / 1 / 6 structure chunks); "
              "traffic 12 vehicles over 2 cells (5 roads, 9 vehicles in all); left out 7 buildings and 1 vehicles out "
              "of view, "
              "8 and 2 under a pixel, 9 and 3 behind the ground\n"
              "      the city's edge: off the cell grid, 0 buildings placed beyond it over 0 cells; of the city's own "
              "land 25.0% scaled by it and 10.0% past its line; 0.2 km2 of green the city encloses left to the city\n"
              "      the meadow's colour: 64 x 32 at 4.0 m a texel, 6 mips, baked in 0.50 s\n"
              "      grassland: the town's buffer, 0 forest-map nodes (0.00% of the map) more than half held open - "
              "none: the border was not built, so the forest runs to the last street\n");
    // The colour's bytes let go once the device holds its picture: its mips are still told.
    stage.meadow.letGoOfColour();
    EXPECT_NE(
        describeCity(stage).find("      the meadow's colour: 64 x 32 at 4.0 m a texel, 6 mips, baked in 0.50 s\n"),
        std::string::npos);
    // As the border leaves them: the town's buffer on the forest map's texels, its nodes' own
    // list let go.
    stage.border.meadow = {0, 55, 128, 200, 255};
    stage.border.meadowTexels = 3;
    stage.border.townMeadow.clear();
    EXPECT_NE(describeCity(stage).find("grassland: the town's buffer, 3 forest-map nodes (18.75% of the map) more "
                                       "than half held open\n"),
              std::string::npos);
    stage.ground->forestAcross = 0;
    EXPECT_NE(describeCity(stage).find("3 forest-map nodes (0.00% of the map)"), std::string::npos);
}

TEST_F(CityLinesTest, TheDesignAndTheStructures)
{
    CityDesignResult& d = stage.design;
    d.designed = true;
    d.cityCellCount = 12;
    d.sliceCount = 3;
    d.applySeconds = 0.25;
    d.bakeStatus = "no bake in the folder";
    d.stats.designSeconds = 1.5;
    d.stats.landKm2 = 4;
    d.stats.parksKm2 = 1;
    d.stats.liveStreets = {1, 2, 3, 4, 5, 6, 7, 8};
    d.stats.liveStreetKm[4] = 12;
    d.stats.junctions = 30;
    d.stats.plainGirders = 1;
    std::string text = describeCity(stage);
    for (const char* part :
         {"\n      designed (world/city/design): at load, 1.5 s + 0.25 s applied (no bake in the folder); 12 cells, 3 "
          "ground slices; 4 km2 of land, 1 km2 of parks; streets arterial 1 (0 km) quay 2 (0 km) edge 3 (0 km) "
          "collector 4 (0 km) local 5 (12 km) ring 6 (0 km) country 7 (0 km) motorway 8 (0 km); 30 junctions, 0 of 0 "
          "ends meeting nothing;",
          "; 0 plazas round the title's towers (0.0 ha, E19); replaced set pieces (E20): 0 faces dropped,"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    EXPECT_EQ(text.find("the motorway (world/city/structures/motorway)"), std::string::npos);
    d.baked = true;
    d.readSeconds = 0.125;
    text = describeCity(stage);
    EXPECT_NE(
        text.find("      designed (world/city/design): baked (city_design.bin, world/bake/city_bake.h), read in 0.12 s "
                  "+ 0.25 s applied; 12 cells,"),
        std::string::npos);
    EXPECT_EQ(text.find("at load"), std::string::npos);

    stage.cityStructures.built = true;
    stage.cityStructures.motorway.lines = 2;
    stage.cityStructures.motorway.km = 3.5f;
    stage.cityStructures.stadiums.bays = 40;
    stage.cityStructures.seconds = 0.75;
    RoadSection& m = stage.city->motorway;
    m.express_lanes = 2;
    m.collector_lanes = 1;
    m.lane_m = 3.5f;
    m.median_m = 4;
    m.inner_shoulder_m = m.express_shoulder_m = m.separator_m = m.collector_shoulder_m = m.outer_shoulder_m = m.wall_m =
        1;
    stage.city->sectionGiven = {1, 0};
    text = describeCity(stage);
    for (const char* part :
         {"      the motorway (world/city/structures/motorway): 2 lines, 3.5 km at grade, 0.0 km of it raised (0 "
          "piers),",
          "\n      the expressways (world/city/design/expressway_lines, E14): 0 links and 0 spurs, 0.0 km,",
          "\n      cross-sections: the motorway 18.5 m a side, 2 + 1 lanes (city_plan.txt); an expressway ",
          " lanes (the engine's own: the plan file states none); a crossing of water whose girder the title's bridge "
          "could not give is a plain girder's\n",
          "\n      its ground and the title's under it: 0 of the title's faces and 0 of its boxes dropped,",
          "cars taken up; 0 suspension bridges (main span 0 m,", "0 of 40 bays with a car, E22); 0.75 s\n"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
}

} // namespace
} // namespace qv
