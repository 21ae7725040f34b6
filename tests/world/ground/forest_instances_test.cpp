#include "world/ground/forest_instances.h"

#include "world/ground/forest_threads.h"
#include "world/ground/terrain_stage.h"
#include "world/render_settings/renderer_options.h"
#include "world/terrain/terrain_ground.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace qv {
namespace {

constexpr float kForestCell = 64;

TEST(ForestInstancesTest, LevelsDoubleEverySecondStep)
{
    struct Case {
        float distance, levelDistance;
        uint32_t level;
    };
    // Levels end at t, 1.41 t, 2 t, 2.83 t, 4 t, 5.66 t, 8 t ...
    const Case cases[] = {
        {0, 100, 0},   {99.9f, 100, 0}, {100, 100, 1},   {141, 100, 1},   {142, 100, 2},    {300, 100, 4},
        {399, 100, 4}, {400, 100, 5},   {3100, 100, 10}, {1e9f, 100, 10}, {0.5f, 0.25f, 0}, {1.2f, 0, 1},
        {565, 100, 5}, {566, 100, 6},   {2262, 100, 9},  {2263, 100, 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(forestLevel(c.distance, c.levelDistance), c.level) << c.distance << " at " << c.levelDistance;
}

// An 8 x 8 map whose column c holds kind c + 1, every kind treed, repeating its outer four
// cells, seen from straight above through a very wide view.
struct ForestRig {
    RendererOptions options;
    TerrainStage stage{TerrainStageTasks{}};

    ForestRig()
    {
        options.terrainMode = TerrainMode::advanced;
        stage.options = &options;
        stage.set = std::make_unique<TerrainSet>();
        TerrainSet& set = *stage.set;
        set.cell = kForestCell;
        set.grid_width = set.grid_height = 8;
        set.edge_repeat = 4;
        set.kinds.resize(8);
        for (uint32_t row = 0; row < 8; ++row)
            for (uint32_t column = 0; column < 8; ++column)
                set.map.push_back(uint16_t(column + 1));
        stage.ground = std::make_unique<TerrainGround>();
        for (uint32_t k = 0; k < 8; ++k)
            stage.ground->placementRanges.push_back({k * 10, k == 7 ? 0u : 500u - k});
        stage.ground->placementCount = 70;
        stage.ground->altitudeMax = 50;
        stage.constants.tFoliage = {80, 10 * kForestCell, 34, 92};
        stage.h = 1;
        stage.camera.position[0] = 0;
        stage.camera.position[1] = -5000;
        stage.camera.position[2] = 32;
        // Looking straight down: view x along world x, view y along world z, depth down.
        const float rotation[9] = {1, 0, 0, 0, 0, 1, 0, 1, 0};
        std::copy(rotation, rotation + 9, stage.camera.rotation);
    }
};

TEST(ForestInstancesTest, EveryTreedCellInRangeIsOneInstanceOrderedByLevelAndDistance)
{
    ForestRig rig;
    TerrainStage& stage = rig.stage;
    const float levelDistance = 100;
    stage.collectForest(levelDistance);
    const ForestFrame& forest = stage.forest;

    // By brute force: the cells within the range whose kind (column on the map, repeated
    // past it) has placements.
    uint32_t expected = 0;
    std::map<std::pair<int, int>, float> kinds;
    for (int row = -20; row <= 20; ++row)
        for (int column = -20; column <= 20; ++column) {
            const float x = (float(column) + 0.5f) * kForestCell, z = (float(row) + 0.5f) * kForestCell;
            const float ex = std::max(std::fabs(x - 0) - kForestCell / 2, 0.0f);
            const float ez = std::max(std::fabs(z - 32) - kForestCell / 2, 0.0f);
            const int mapColumn = column < 0 ? (column & 3) : column >= 8 ? 4 + (column & 3) : column;
            if (std::sqrt(ex * ex + ez * ez) > 10 * kForestCell || mapColumn == 7)
                continue;
            ++expected;
            kinds[{column, row}] = float(mapColumn + 1);
        }
    ASSERT_EQ(forest.count, expected);
    EXPECT_EQ(stage.constants.tFoliage3[3], float(expected));
    EXPECT_GT(forest.cellsWithoutPlacements, 0u);
    EXPECT_GT(forest.cellsBeyondRange, 0u);
    EXPECT_EQ(forest.cellsCulled, 0u);
    EXPECT_EQ(forest.mostPlacements, 500u);
    EXPECT_EQ(forest.fewestPlacements, 494u);

    uint32_t start = 0;
    for (size_t level = 0; level < kForestLevels; ++level) {
        EXPECT_EQ(forest.levelStart[level], start) << level;
        float last = -1;
        for (uint32_t n = start; n < start + forest.levelCount[level]; ++n) {
            const ForestInstance& tree = forest.instances[n];
            const float ex = std::max(std::fabs(tree.x) - kForestCell / 2, 0.0f);
            const float ez = std::max(std::fabs(tree.z - 32) - kForestCell / 2, 0.0f);
            EXPECT_EQ(forestLevel(std::sqrt(ex * ex + ez * ez), levelDistance), level);
            const float squared = tree.x * tree.x + (tree.z - 32) * (tree.z - 32);
            EXPECT_GE(squared, last);
            last = squared;
            const int column = int(std::floor(tree.x / kForestCell)), row = int(std::floor(tree.z / kForestCell));
            EXPECT_EQ(tree.kind, kinds[std::make_pair(column, row)]) << column << ", " << row;
            EXPECT_EQ(tree.share, forestCellShare(column, row));
        }
        start += forest.levelCount[level];
    }
    EXPECT_EQ(start, forest.count);
    // Past the left edge the repeat holds: column -1 is column 3's kind, -6 column 2's.
    EXPECT_EQ(kinds[std::make_pair(-1, 0)], 4);
    EXPECT_EQ(kinds[std::make_pair(-6, 0)], 3);
}

TEST(ForestInstancesTest, TheFrameListsTheCullsThreadsOverItsCells)
{
    ForestRig rig;
    TerrainStage& stage = rig.stage;
    TerrainGround& ground = *stage.ground;
    // Ten placements a kind, none thinned by a forest map; sixteen a cell at level 0.
    ground.placements.assign(70, {0, 0, 0, 0.5f});
    for (uint32_t k = 0; k < 8; ++k)
        ground.placementKinds.push_back({float(k * 10), k == 7 ? 0.0f : 10.0f, 0, 0});
    stage.constants.tFoliage2[0] = 16;
    stage.constants.tFoliage3[0] = 1e6f; // every cell's trees within reach
    stage.collectForest(100);
    const ForestFrame& forest = stage.forest;
    ASSERT_GT(forest.levelCount[2], 0u);
    ASSERT_EQ(forest.threadStart.size(), forest.count + 1);
    for (size_t level = 0; level < kForestLevels; ++level)
        for (uint32_t n = forest.levelStart[level]; n < forest.levelStart[level] + forest.levelCount[level]; ++n)
            EXPECT_EQ(forest.threadStart[n + 1] - forest.threadStart[n], std::min(10u, forestThreadsPerCell(16, level)))
                << "cell " << n << " of level " << level;
}

TEST(ForestInstancesTest, NoForestRangeOrNoPlacementsGiveNoInstances)
{
    ForestRig rig;
    rig.stage.constants.tFoliage[1] = 0; // modern.terrain_foliage 0
    rig.stage.collectForest(100);
    EXPECT_EQ(rig.stage.forest.count, 0u);
    EXPECT_EQ(rig.stage.forest.blocksVisited, 0u);

    ForestRig unplaced;
    unplaced.stage.ground->placementCount = 0;
    unplaced.stage.collectForest(100);
    EXPECT_EQ(unplaced.stage.forest.count, 0u);

    ForestRig looking;
    looking.stage.camera.position[1] = 5000; // under the ground, looking down and away
    looking.stage.collectForest(100);
    EXPECT_EQ(looking.stage.forest.count, 0u);
    EXPECT_GT(looking.stage.forest.blocksCulled, 0u);
}

TEST(ForestInstancesTest, TheShareIsFixedByTheCell)
{
    EXPECT_EQ(forestCellShare(3, 5), forestCellShare(3, 5));
    EXPECT_NE(forestCellShare(3, 5), forestCellShare(5, 3));
    // v = (0 x 19349663) ^ (1 x 73856093) = 0x046FEB5D; v ^= v >> 13 -> 0x046FC9E2;
    // v *= 1540483477 (mod 2^32); v ^= v >> 15; share = low 16 bits / 65536.
    uint32_t v = 73856093u;
    v ^= v >> 13;
    v *= 1540483477u;
    v ^= v >> 15;
    EXPECT_EQ(forestCellShare(1, 0), float(v & 0xFFFF) / 65536.0f);
    // Worked through by hand, and a cell far off in both directions.
    EXPECT_EQ(forestCellShare(0, 0), 0.0f);
    EXPECT_EQ(forestCellShare(1, 0), 45147.0f / 65536.0f);
    EXPECT_EQ(forestCellShare(2, 3), 7815.0f / 65536.0f);
    EXPECT_LT(forestCellShare(-7, 1 << 30), 1.0f);
    for (int i = -50; i < 50; ++i) {
        const float share = forestCellShare(i, i * 7);
        EXPECT_GE(share, 0.0f);
        EXPECT_LT(share, 1.0f);
    }
}

} // namespace
} // namespace qv
