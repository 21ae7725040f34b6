// The frame and forest lines of the advanced ground, on a small ground made here.
#include "render/reports/terrain_frame_lines.h"

#include "render/reports/small_ground.h"
#include "render/reports/terrain_section.h"
#include "world/render_settings/renderer_options.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>

namespace qv {
namespace {

class TerrainFrameLinesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        options.terrainMode = TerrainMode::advanced;
        stage.options = &options;
        test::makeSmallGround(stage);
        GroundPatch nearPatch, farPatch;
        nearPatch.quads = 4;
        farPatch.quads = 2;
        farPatch.far = true;
        stage.patches = {nearPatch, farPatch};
        stage.detailPatches = 1;
        stage.detailTriangles = 64;
        stage.refine = 1.5f;
        stage.nodesVisited = 12;
        stage.nodesCulled = 3;
        stage.buildingCellsInView = {1, 2};
        stage.sunElevation = 4;
        stage.sunFloor = 6;
        stage.gain = 1.25f;
        stage.level = 0.5f;
        stage.levelChange = 0.125f;
        stage.flatIrradiance = 0.5f;
        stage.sunIrradiance = 0.375f;
        stage.skyIrradiance = 0.125f;
        stage.constants.tAtmo[0] = 0.5f;
        stage.offsetX = 10;
        stage.offsetY = 20;
        ForestFrame& f = stage.forest;
        f.fewestPlacements = 30;
        f.mostPlacements = 900;
        f.totalPlacements = 1000;
        f.count = 4;
        f.sparseKinds = 2;
        f.cellsVisited = 20;
        f.cellsWithoutKind = 5;
        f.cellsWithoutPlacements = 3;
        f.cellsBeyondRange = 6;
        f.cellsCulled = 2;
        f.blocksVisited = 3;
        f.blocksCulled = 1;
        stage.ground->mostPlacements = 900;
        stage.ground->placementCount = 1200;
        stage.ground->kindsWithPlacements = 2;
        stage.constants.tFoliage = {80, 5000, 34, 92};
        stage.constants.tFoliageMap[3] = 1;
        stage.constants.tFoliage5[2] = 0.5f;
        stage.constants.tFoliage3 = {30000, 500, 500, 0};
        stage.constants.tFoliage2 = {900, 2500 / (0.2f * 0.7071f), 35000, 2.1f};
        stage.heldCascadeFrames = 7;
        stage.cascadeFrames = 10;
        stage.heldFar.held = true;
        stage.heldFar.age = 3;
        stage.redrawReasons = {1, 0, 0, 1, 1, 0, 0, 0};
        stage.lastHeldAngle = 1.5f;
        stage.lastHeldDistance = 250;
        stage.casterCounts = {2, 1, 0};
        stage.keptNearCascades = 11;
        stage.treesCast = {7, 6, 4};
    }

    TerrainStage stage{TerrainStageTasks{}};
    RendererOptions options;
};

TEST_F(TerrainFrameLinesTest, TheLinesInOrder)
{
    EXPECT_EQ(
        describeFrame(stage),
        "    frame: 2 patches (1 near, 1 far, 88 triangles; 1 of them sea, 64 sea triangles, refined 1.50x) of 12 "
        "nodes visited, 3 culled; 2 building cells; sun elevation 4.0 deg (shadows cast from 6.0), gain 1.250 "
        "against the game's own level 0.500000 (moving 0.125000 of itself a frame) (flat irradiance 0.5000: sun "
        "0.3750, sky 0.1250), sky a flat dome, atmosphere absent; projection H 296 offset 170,140 clip "
        "10,20..329,259\n"
        "      the kinds kept: placements each 30 least, 900 most, 250 mean; 2 cells of a kind with under 400\n"
        "      the cells: 20 reached, 5 had no tile kind, 3 were of a kind with no placements of its own, 6 past "
        "the ring, 2 outside the view, 4 kept\n"
        "    foliage: 4 cells in view (3 blocks of 8x8 walked, 1 of them dropped whole) x up to 900 candidate "
        "placements each, from 1200 placements over 2 kinds; canopy 80 units, ring 1.0 km, crowns 34 units, "
        "strength 1.00, coverage 0.50\n"
        "      the far cascade: held on 7 of 10 frames, this one 3 frames old (holdFarCascade; drawn again for: 1 "
        "first, 0 ground, 0 city, 1 age, 1 sun, 0 moved, 0 turned, 0 settings or view; last 1.50 deg and 250 "
        "units from it); patches casting 2 / 1 / 0 of 2 (selectCasters), the near trees' buckets 0,1,2 / 1,2 / 2; "
        "the near two kept 11 times in those frames\n"
        "      trees: detailed mesh crossfade 75..97 m; blended depth/normal cards, flat at 12 px; shadow coverage "
        "6.0 km\n"
        "      forest LOD: thinning 2.0..2.5 km, captured ground by 2.50 km; outer cards use captured stand "
        "lighting; depth prepass off\n"
        "      trees: this backend does not read the cull's counts back\n"
        "    captured canopy: unavailable in this backend; procedural canopy retained\n");
}

TEST_F(TerrainFrameLinesTest, TheEdgesOfTheCountsAndTheScale)
{
    stage.forest.fewestPlacements = UINT32_MAX; // none kept
    stage.forest.count = 0;
    stage.sunElevation = 20;
    stage.constants.tAtmo[0] = 0.75f;
    stage.skyFromAtmosphere = true;
    stage.set->units = 0.5f;
    options.depth = true;
    stage.capturesCanopy = true;
    const std::string text = describeFrame(stage);
    for (const char* part :
         {"placements each 0 least, 900 most, 0 mean;", "sun elevation 20.0 deg (shadows cast from 20.0)",
          "sky from the atmosphere's table, atmosphere hazing;", "ring 2.5 km,", "crossfade 188..242 m;",
          "shadow coverage 15.0 km\n", "depth prepass on\n"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    EXPECT_EQ(text.find("captured canopy"), std::string::npos);
    options.terrainShow = 1;
    EXPECT_NE(describeFrame(stage).find("depth prepass off\n"), std::string::npos);
    // The near buckets of trees that may cast into each cascade, named cascade by cascade.
    const std::pair<std::array<uint8_t, 3>, const char*> casts[] = {
        {{0, 0, 0}, "(selectCasters), the near trees' buckets none / none / none;"},
        {{1, 3, 4}, "(selectCasters), the near trees' buckets 0 / 0,1 / 2;"},
    };
    for (const auto& [cast, words] : casts) {
        stage.treesCast = cast;
        EXPECT_NE(describeFrame(stage).find(words), std::string::npos) << words;
    }
}

TEST_F(TerrainFrameLinesTest, TheCullsCountsWhenTheBackendReadsThemBack)
{
    stage.readsTreeCounts = true;
    stage.treeCounts = {10, 20, 30, 40, {0, 0, 0, 0}, {9, 8, 7, 6}};
    const std::string placed =
        "      trees: 100 placed by the cull - 10 near to 0.1 km, 20 intermediate to 0.1 km, 30 shadowed impostors to "
        "6.0 km and 40 beyond it (shadowed and swept only to there); buckets of 262144/262144/262144/393216, 0 "
        "would not fit\n"
        "      the cull's gates: 9 candidates reached their placement, 8 were one their kind has, 7 passed the forest "
        "map, 6 were still alive\n";
    std::string text = describeFrame(stage);
    EXPECT_NE(text.find(placed), std::string::npos) << text;
    EXPECT_EQ(text.find("does not read the cull's counts back"), std::string::npos);
    stage.treeCounts.wouldNotFit[3] = 5;
    EXPECT_NE(describeFrame(stage).find("5 would not fit - raise kBucketCap\n"), std::string::npos);
}

TEST_F(TerrainFrameLinesTest, TheSectionWritesThemAndTheCityOnlyOnADrawableGround)
{
    EXPECT_EQ(terrainSection(stage, "x").find("    frame: "), std::string::npos);
    stage.drawsBuiltGround = stage.backendReady = stage.asked = stage.depthAvailable = stage.cameraTaken = true;
    ASSERT_TRUE(stage.groundDrawable());
    const std::string text = terrainSection(stage, "x");
    EXPECT_NE(text.find("\n    frame: 2 patches"), std::string::npos);
    EXPECT_TRUE(text.ends_with("    captured canopy: unavailable in this backend; procedural canopy retained\n"
                               "    city: the folder carries no city.txt\n"))
        << text;
}

} // namespace
} // namespace qv
