// The terrain section by the terrain mode, and the advanced ground's lines on a ground made
// here.
#include "render/reports/terrain_section.h"

#include "render/reports/small_ground.h"
#include "world/city/plan/city_set.h"
#include "world/render_settings/renderer_options.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(TerrainSectionTest, TheTerrainLineByItsMode)
{
    TerrainStage stage{TerrainStageTasks{}};
    EXPECT_EQ(terrainSection(stage, "no title module"), "  terrain: console (not asked, no title module)\n");
    RendererOptions options;
    stage.options = &options;
    options.terrainMode = TerrainMode::none;
    options.terrainWordKnown = false;
    stage.groundPrimitives = 4;
    stage.flaggedPrimitives = 4;
    EXPECT_EQ(terrainSection(stage, "courses 1 and 2"),
              "  terrain: off (terrain_ground 4 seen, 4 replaced this frame (4 of them raise the mask bit: base 1, the "
              "texels' bits on top), not drawn, courses 1 and 2, the setting was not a value this build knows)\n");
    EXPECT_NE(terrainSection(stage, "x", 3)
                  .find("replaced this frame (4 of them raise the mask bit: base 1, the "
                        "texels' bits on top), not drawn; terrain_object 3: the title's objects "
                        "on its ground, drawn with its textures, not drawn, x, the setting"),
              std::string::npos);
    options.terrainWordKnown = true;
    options.terrainMode = TerrainMode::advanced;
    EXPECT_NE(terrainSection(stage, "x", 1)
                  .find("; terrain_object 1: the title's objects on its ground, drawn with its "
                        "textures, kept as the game drew them, x)\n"),
              std::string::npos);
    stage.flaggedPrimitives = 1;
    stage.loadRunning = true;
    EXPECT_EQ(terrainSection(stage, "x"),
              std::string("  terrain: advanced (terrain_ground 4 seen, 4 replaced this frame (1 of them raise the mask "
                          "bit: base 0, the texels' bits on top), left to the console: ") +
                  stage.whyNotDrawn() + ", x)\n    ground: being built on a worker thread\n");
    stage.loadStep.started("the forest border");
    EXPECT_TRUE(
        terrainSection(stage, "x").ends_with("    ground: being built on a worker thread - the forest border\n"));
    stage.loadRunning = false; // no load task was started, so none is waited for
    stage.groundError = "terrain.txt names no cells";
    EXPECT_TRUE(terrainSection(stage, "x").ends_with(", x)\n    ground: terrain.txt names no cells\n"));
}

// A stage under modern.terrain = advanced with the small ground built.
class AdvancedGroundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        options.terrainMode = TerrainMode::advanced;
        stage.options = &options;
        test::makeSmallGround(stage);
    }

    TerrainStage stage{TerrainStageTasks{}};
    RendererOptions options;
};

TEST_F(AdvancedGroundTest, TheBareLandTheTitlesMapAndTheStandDensity)
{
    stage.set->bare_ground = true;
    stage.set->cover_palette.resize(2);
    stage.ground->bareNodes = 40;
    stage.ground->treeLineNodes = 7;
    stage.ground->bareSeconds = 0.0625;
    stage.titleMapFollow.lastTitleMap.assign(16, 0);
    stage.titleMapFollow.cellsDiffering = 3;
    stage.density.built = true;
    stage.density.coverBefore = 800;
    stage.density.coverAfter = 600;
    stage.density.seconds = 0.125;
    std::string text = terrainSection(stage, "x");
    for (const char* line :
         {"      the title's bare land (`bare_ground`, 2 palette rules): 40 map nodes mostly bare, 7 in the tree "
          "line's "
          "band before it; 0.062 s\n",
          "      the title's map: as the folder's (3 cells differ in kind)\n",
          "      stand density: retained 75.0% of post-border cover; variation 0.70, scale 650 m, edge 0.25, seed 137; "
          "baked in 0.125 s\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    EXPECT_NE(text.find("      its look: none - no photographs, every colour grey\n"), std::string::npos) << text;
    stage.set->ground_look = "valley_look";
    auto look = std::make_shared<GroundLook>();
    look->side = 512;
    look->named[0] = look->named[3] = true;
    look->colourNamed.fill(true);
    stage.look = look;
    EXPECT_NE(terrainSection(stage, "x")
                  .find("      its look (`ground_look valley_look`): 2 of 9 roles at 512 square, "
                        "19 of 19 colours\n"),
              std::string::npos);
    look->colourNamed[4] = false;
    EXPECT_NE(terrainSection(stage, "x").find("18 of 19 colours, the rest grey\n"), std::string::npos);
    stage.titleMapFollow.overrides = {{1, 2}, {2, 2}};
    stage.titleMapFollow.remakes = 5;
    EXPECT_NE(terrainSection(stage, "x")
                  .find("      the title's map: 2 cells drawn with the kind the title gave them, "
                        "not the folder's; the ground made again 5 times\n"),
              std::string::npos);
    stage.titleMapFollow.reason = "the title's map has another size";
    EXPECT_NE(terrainSection(stage, "x").find("      the title's map: the title's map has another size\n"),
              std::string::npos);
}

TEST_F(AdvancedGroundTest, TheStructuresAndTheRelief)
{
    stage.structuresRunning = true;
    EXPECT_NE(terrainSection(stage, "x").find("      structures: being read\n"), std::string::npos);
    stage.structuresRunning = false;
    stage.structures.status = "none: the folder has no structures";
    EXPECT_NE(terrainSection(stage, "x").find("      structures: none: the folder has no structures\n"),
              std::string::npos);
    stage.structures.loaded = true;
    stage.structures.status = "3 models, 5 placements";
    stage.structures.taggedQuads = 40;
    stage.structures.stoodCount = 5;
    stage.structures.notes = {"one placement off the map"};
    stage.structureLods.resize(3);
    stage.structureLods[1].second = true;
    EXPECT_NE(terrainSection(stage, "x")
                  .find("      structures: 3 models, 5 placements; 40 of the title's faces they "
                        "stand in for; 5 standing, none drawn: this backend does not draw them "
                        "(the title's own stand); 3 levels drawn this frame, 1 of the models in "
                        "view crossing between two; one placement off the map\n"),
              std::string::npos)
        << terrainSection(stage, "x");

    stage.set->relief = "relief.bin";
    stage.ground->reliefNote = "relief.bin: made for another grid";
    std::string text = terrainSection(stage, "x");
    EXPECT_NE(text.find("      its relief: not used - relief.bin: made for another grid\n"), std::string::npos);
    EXPECT_EQ(text.find("its look: upland"), std::string::npos);
    stage.ground->reliefNote.clear();
    stage.ground->reliefCells = 6;
    stage.ground->reliefNodesMoved = 120;
    stage.ground->reliefMostMoved = 3.25f;
    stage.ground->reliefCellsRefused = 2;
    stage.set->relief_built_margin = 15;
    stage.set->canopy_aspect = 1.5f;
    text = terrainSection(stage, "x");
    EXPECT_NE(
        text.find("      its relief (`relief relief.bin`): 6 cells, 120 height nodes moved, the most 3.2 m; 0 "
                  "bare texels made forest, 0 forest bare - and cells the title built on, which keep its "
                  "heights\n"
                  "      its look: upland 0, canopy_aspect 1.50, shadow_skim 0.0 m, bare_relief 0.0\n"
                  "        kept off the title's structures by 15 m of their faces (`relief_built_margin`), not by "
                  "their whole cells\n"
                  "        2 cells the file moved within that of a structure: those nodes refused\n"),
        std::string::npos)
        << text;
}

TEST_F(AdvancedGroundTest, ABuiltBorder)
{
    ForestBorder& border = stage.border;
    border.built = true;
    border.nodesAcross = border.nodesDown = 33;
    border.nodeMetres = 12.5f;
    border.buildSeconds = 0.25f;
    border.landCleared = 0.125f;
    border.nodes = 1000;
    border.bufferNodes = 250;
    border.fullForestNodes = 500;
    border.seaNodes = 10, border.riverNodes = 20, border.townNodes = 30, border.roadNodes = 40;
    border.townRadius = 1200;
    border.townRadiusDerived = true;
    border.units = 0.5f;
    border.smoothing = 150;
    const std::string expected =
        "      the border: 33x33 nodes at 12 m, built in 0.25 s (ground 0); 12.5% of the land cleared, 25.0% inside "
        "the "
        "buffer, 50.0% full forest\n"
        "        the overlay: none beside the terrain; every class below was derived\n"
        "        what it stands off: sea 10 nodes at 240 m, river 20 at 80, town 30 at 900, road 40 at 90, the map's "
        "own "
        "edge at 1400; the buffer 320 m, the town closed at 700 and a city is 34% building tiles over 1200 m (from "
        "the title's own cell); the line wanders +-80% of each over 3500 m, seed 9E3779B9\n"
        "        the grid: a cell is 50 m, the distance smoothed over 150 m - and this terrain names no `units`, so a "
        "metre is a guess\n";
    EXPECT_NE(terrainSection(stage, "x").find(expected), std::string::npos) << terrainSection(stage, "x");
    stage.groundsPublished = 3; // the border is published with the ground it was built for
    EXPECT_NE(terrainSection(stage, "x").find("built in 0.25 s (ground 3);"), std::string::npos);
    border.overlayRead = true;
    border.overlayTraced = true;
    border.features = 12;
    border.overlayRoads = border.overlayWater = true;
    border.badLines = 1;
    EXPECT_NE(terrainSection(stage, "x")
                  .find("        the overlay: landuse.txt (traced from the classifier, not "
                        "authored), 12 features - roads water (and lines it could not read)\n"),
              std::string::npos);
    EXPECT_EQ(terrainSection(stage, "x").find("        the sites: "), std::string::npos);
    EXPECT_EQ(terrainSection(stage, "x").find("        the tracks: "), std::string::npos);
}

TEST_F(AdvancedGroundTest, TheOverlaysSitesAndTracks)
{
    ForestBorder& border = stage.border;
    border.built = border.overlayRead = border.overlaySites = true;
    border.features = 3;
    border.siteCount = 2;
    border.siteNodes = 140;
    LandUseLayers& layers = stage.layers;
    layers.zoneBrickCount = 6;
    const auto sitesLine = [this] {
        const std::string text = terrainSection(stage, "x");
        const size_t at = text.find("        the sites: ");
        return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) + 1 - at);
    };
    EXPECT_EQ(sitesLine(),
              "        the sites: 2, holding 140 nodes open as meadow; the meadow not baked; their zones 6 "
              "bricks of distances by their edges\n");
    stage.meadow.colour.assign(4, 0);
    stage.meadow.colourAcross = stage.meadow.colourDown = 1;
    EXPECT_NE(sitesLine().find("the meadow baked without a city, its copses and lone trees planted;"),
              std::string::npos);
    // Baked still once the device alone holds its colour.
    stage.meadow.letGoOfColour();
    EXPECT_NE(sitesLine().find("the meadow baked without a city, its copses and lone trees planted;"),
              std::string::npos);
    stage.city = std::make_unique<CitySet>();
    stage.city->loaded = true;
    EXPECT_NE(sitesLine().find("the meadow the city's;"), std::string::npos);
    EXPECT_EQ(terrainSection(stage, "x").find("        the tracks: "), std::string::npos);

    layers.note = "runway.png is not a picture";
    layers.tracks = 4;
    layers.trackBrickCount = 9;
    layers.plans = 1;
    layers.planBrickCount = 5;
    layers.ways.resize(36);
    layers.meadowGroundSites = 1;
    layers.artHiddenCells = 7;
    const std::string tracks = "        the tracks: 4, 9 bricks of distances; the plans: 1, 5 bricks - not read: "
                               "runway.png is not a picture, 3 runways and taxiways; 1 sites with their ground made, "
                               "the title's art hidden over 7 cells\n";
    EXPECT_NE(terrainSection(stage, "x").find(tracks), std::string::npos) << terrainSection(stage, "x");
    layers.note.clear();
    layers.waysNotListed = 2;
    EXPECT_NE(terrainSection(stage, "x")
                  .find("5 bricks, 3 runways and taxiways (a cell with more than 16: some not drawn there); 1 sites"),
              std::string::npos);
}

TEST_F(AdvancedGroundTest, TheAdvancedGroundsLines)
{
    options.waterMode = WaterMode::physical;
    stage.ask.folder = "stages/valley/ground";
    TerrainGround& g = *stage.ground;
    g.buildSeconds = 1.25;
    g.altitudeMin = -10;
    g.altitudeMax = 250;
    g.forestTexels = 16;
    g.vegetationTexels = 8;
    g.clearingTexels = 2;
    g.rockTexels = 1;
    g.coverQuads = {3, 1, 0, 12};
    g.coverColour[3] = {120, 118.5f, 100};
    g.coverRow[3] = 4.5f;
    stage.loadSeconds = 2.5;
    stage.border.state = BorderState::noCoverMap;
    stage.water.state = WaterState::noWater;
    const std::string text = terrainSection(stage, "no title module");
    const size_t ground = text.find("    ground: ");
    ASSERT_NE(ground, std::string::npos) << text;
    EXPECT_EQ(text.substr(ground),
              "    ground: stages/valley/ground - 4x4 cells of 100 units at 2 heights and 2 texels per cell, built in "
              "1.2 s; altitude -10..250 units, sea 0; 0 building cells, 0 building vertices; 0 nodes and 0 texels no "
              "tile covered (0 and 0 of them in a crack in a tile, filled from across it); 0 nodes under a "
              "structure's top, the ground round it laid under it; forest map 4x4: 50.0% vegetation, of it 25.0% "
              "clearing, 12.5% rock\n"
              "      the load: landed 2.50 s after it was asked for, the console's ground drawn meanwhile; no bake\n"
              "      structures: none\n"
              "      the title's map: none handed over (the title reads none, a trace that does not carry it, or a "
              "folder)\n"
              "      the border: not built: this ground carries no cover map, so nothing says what is water or made\n"
              "      the canopy tiles: 0 kinds at 256x256 over a cell (0.4 units a texel), 0.0 MB, baked in 0.00 s\n"
              "      of them 0 hold trees; over those, a texel is 0% covered and the canopy stands 0% of a crown high\n"
              "      the two answers: 0 kinds have no placements (0 cells of the map, their ground quads 0 water, 0 "
              "vegetation, 0 urban, 0 bare); of 0 cells the forest map calls forest, 0 (0.0%) are of such a kind "
              "and can never hold a tree, at a claimed density of 0.00\n"
              "      water fields: not built: this map has no water on it\n"
              "      drawn as advanced\n"
              "      the ground quads of the tile set, by what their own texels say:\n"
              "        bare             3 quads, mean texel   0.0,  0.0,  0.0 through palette row 0.0\n"
              "        water            1 quads, mean texel   0.0,  0.0,  0.0 through palette row 0.0\n"
              "        vegetation       0 quads, mean texel   0.0,  0.0,  0.0 through palette row 0.0\n"
              "        urban           12 quads, mean texel 120.0,118.5,100.0 through palette row 4.5\n");
}

} // namespace
} // namespace qv
