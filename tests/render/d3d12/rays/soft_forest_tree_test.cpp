// The arena's trees as instances of the tree models in the software walk's rows: each
// model's mesh taken whole from level 0, the leaf atlas's alpha down its chain, and the
// trees that do not stand or are past the three species left out.
#include "render/d3d12/rays/soft_forest_tree.h"

#include "render/d3d12/rays/forest_models_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace qv {
namespace {

uint32_t bits(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

ForestTreeRecord arenaTree(float x, float species)
{
    ForestTreeRecord t{};
    t[0] = x;
    t[3] = 5.0f;
    t[4] = 20.0f;
    t[6] = species;
    t[10] = 1.0f;
    return t;
}

TEST(SoftForestTreeTest, TheModelsTakeLevelZerosMeshAndTheAtlasAlphaDownItsChain)
{
    const SoftTreeModels models = softTreeModels(test::boxTreeAssets(true));
    EXPECT_EQ(models.triangles, kTreeModels * 24u) << "twelve of trunk and twelve of leaves a model";
    EXPECT_EQ(models.extent[4][0], std::sqrt(2.0f)) << "the crown's corner, farthest from the upright";
    EXPECT_EQ(models.extent[4][1], 0.0f);
    EXPECT_EQ(models.extent[4][2], 1.0f);
    ASSERT_EQ(models.side, kBranchesSide);
    // The atlas's alpha, a byte a texel, then each level of its chain from a word of its own:
    // 262144 words, 65536, ... 4 (4 x 4 texels), then a word each for 2 x 2 and one texel.
    constexpr size_t levelsBefore2x2 = 262144 + 65536 + 16384 + 4096 + 1024 + 256 + 64 + 16 + 4;
    ASSERT_EQ(models.mask.size(), (levelsBefore2x2 + 2 + 3) / 4);
    // Row by row, four texels a word: each row's first 128 words are its clear left half.
    const auto word = [&](size_t w) { return bits(models.mask[w / 4][w % 4]); };
    EXPECT_EQ(word(0), 0u);
    EXPECT_EQ(word(127), 0u);
    EXPECT_EQ(word(128), 0xFFFFFFFFu);
    EXPECT_EQ(word(256 * 700 + 255), 0xFFFFFFFFu);
    EXPECT_EQ(word(256 * 700 + 3), 0u);
    EXPECT_EQ(word(262144 + 128 * 300 + 63), 0u) << "the half-size level's clear half";
    EXPECT_EQ(word(262144 + 128 * 300 + 64), 0xFFFFFFFFu);
    EXPECT_EQ(word(levelsBefore2x2), 0xFF00FF00u) << "2 x 2: the right column opaque";
    EXPECT_EQ(word(levelsBefore2x2 + 1), 128u) << "the one texel: the mean of both halves";
}

// A tree stands whose species word holds one of the three species with at least half of its
// life (0.98) over it, as the foliage kernel writes the trees it keeps and the ray instances'
// kernel reads them; the walk takes those alone.
TEST(SoftForestTreeTest, OnlyStandingTreesOfTheThreeSpeciesAreWalked)
{
    struct Case {
        float word;
        int32_t species;
    };
    const Case cases[] = {
        {0.98f, 0},  {1.98f, 1},   {2.98f, 2}, {1.5f, 1}, // standing
        {2.0f, -1},  {0.0f, -1},                          // a species with no life over it
        {1.45f, -1}, {0.2f, -1},                          // under half of its life
        {3.98f, -1}, {-0.02f, -1}, {NAN, -1},             // no species of the three
    };
    for (const Case& c : cases)
        EXPECT_EQ(standingSpecies(arenaTree(0, c.word)), c.species) << c.word;

    const SoftTreeModels models = softTreeModels(test::boxTreeAssets(false));
    const std::array<ForestTreeRecord, 6> trees = {
        arenaTree(0, 3.98f),  // no such species
        arenaTree(0, -0.02f), // none
        arenaTree(0, NAN),    // nor this
        arenaTree(60, 1.0f),  // a fir that does not stand
        arenaTree(20, 2.98f), // a spruce
        arenaTree(40, 0.98f), // a beech
    };
    std::vector<std::array<float, 4>> rows;
    ASSERT_EQ(packForestTrees(models, trees, 8.0f, rows), 2u);
    EXPECT_EQ(rows[1][3], 8.0f) << "the leaves' sampler's anisotropy";
    EXPECT_EQ(bits(rows[0][2]), 2u) << "two instances";
    const uint32_t instanceRow = bits(rows[0][1]);
    const uint32_t modelRow = bits(rows[0][3]);
    EXPECT_EQ(modelRow, instanceRow + 4) << "two rows an instance";
    // The instances' rows: the feet, and each its model (the species of the first variant).
    std::vector<std::pair<float, uint32_t>> placed;
    for (uint32_t i = 0; i < 2; ++i)
        placed.push_back({rows[instanceRow + i * 2][0], bits(rows[instanceRow + i * 2 + 1][3])});
    std::sort(placed.begin(), placed.end());
    EXPECT_EQ(placed, (std::vector<std::pair<float, uint32_t>>{{20.0f, 2u}, {40.0f, 0u}}));
    EXPECT_EQ(bits(rows[1][0]) + models.mask.size(), rows.size()) << "the mask last";
}

} // namespace
} // namespace qv
