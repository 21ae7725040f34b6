#include "render/d3d12/rays/forest_micromaps.h"
#include "render/d3d12/rays/forest_rt_worker.h"

#include <cmath>
#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(ForestMicromapsTest, MicroTrianglesFollowTheMicromapOrder)
{
    struct Case {
        float u, v;
        uint32_t level;
        uint32_t index;
    };
    const Case cases[] = {
        {0.1f, 0.1f, 1, 0},   // at the first corner
        {0.34f, 0.34f, 1, 1}, // the middle, upside down
        {0.7f, 0.1f, 1, 2},   // toward the second corner
        {0.1f, 0.7f, 1, 3},   // toward the third corner
        {0.0f, 0.0f, 0, 0},   // level 0 has one
        {1.0f, 0.0f, 3, 42},  // toward the second corner at every level: 2, 2, 2
    };
    for (const Case& c : cases)
        EXPECT_EQ(microTriangleIndex(c.u, c.v, c.level), c.index) << c.u << ", " << c.v << " at " << c.level;

    for (uint32_t level = 0; level <= 9; ++level) {
        std::vector<MicroTriangle> table;
        ASSERT_TRUE(microTriangleTable(level, table)) << level;
        ASSERT_EQ(table.size(), size_t(1) << (2 * level));
        for (size_t i = 0; i < table.size(); ++i)
            ASSERT_GE(table[i][0][0], 0.0f) << level << ": entry " << i << " left empty";
    }
}

// A 16 x 16 mask: the left half opaque, the right half clear.
AlphaCoverage halfCovered()
{
    AlphaCoverage coverage;
    coverage.width = 16;
    coverage.height = 16;
    coverage.alpha.assign(256, 0);
    for (size_t i = 0; i < 16; ++i)
        for (size_t j = 0; j < 8; ++j)
            coverage.alpha[i * 16 + j] = j == 7 ? 87 : 255; // 0.34 × 255 = 86.7
    coverage.makeTable();
    return coverage;
}

TEST(ForestMicromapsTest, CoverageClassifiesByTheTexelsUnderATriangle)
{
    const AlphaCoverage coverage = halfCovered();
    struct Case {
        const char* name;
        std::array<float, 2> a, b, c;
        uint32_t state;
    };
    const Case cases[] = {
        {"inside the covered half", {0.1f, 0.1f}, {0.3f, 0.1f}, {0.1f, 0.3f}, AlphaCoverage::opaque},
        {"inside the clear half", {0.7f, 0.1f}, {0.9f, 0.1f}, {0.7f, 0.3f}, AlphaCoverage::transparent},
        {"across the edge", {0.4f, 0.1f}, {0.6f, 0.1f}, {0.4f, 0.3f}, AlphaCoverage::unknownOpaque},
        {"the rectangle reaches one texel past the corners",
         {0.3f, 0.1f},
         {0.4f, 0.1f},
         {0.3f, 0.3f},
         AlphaCoverage::opaque},
        {"not finite", {NAN, 0.1f}, {0.3f, 0.1f}, {0.1f, 0.3f}, AlphaCoverage::unknownOpaque},
        {"far off the mask is held to its edge", {5.0f, 0.1f}, {6.0f, 0.1f}, {5.0f, 0.3f}, AlphaCoverage::transparent},
    };
    for (const Case& c : cases)
        EXPECT_EQ(coverage.classify(c.a, c.b, c.c), c.state) << c.name;

    AlphaCoverage none;
    EXPECT_EQ(none.classify({0, 0}, {1, 0}, {0, 1}), AlphaCoverage::unknownOpaque) << "no mask";
    AlphaCoverage shortMask = halfCovered();
    shortMask.alpha.resize(255);
    shortMask.makeTable();
    EXPECT_EQ(shortMask.classify({0.7f, 0.1f}, {0.9f, 0.1f}, {0.7f, 0.3f}), AlphaCoverage::unknownOpaque)
        << "a mask shorter than its size";
}

TEST(ForestMicromapsTest, LeavesBakeWhollyOrIntoFourStateMicromaps)
{
    const AlphaCoverage coverage = halfCovered();
    std::vector<std::vector<MicroTriangle>> tables(3);
    for (uint32_t level = 0; level < 3; ++level)
        ASSERT_TRUE(microTriangleTable(level, tables[level]));
    const std::vector<float> leaves = {
        0.0f,  0.0f, 0.1f, 0.0f, 0.0f,  0.1f, // 0.8 texels in the covered half: level 0, wholly opaque
        0.55f, 0.0f, 1.0f, 0.0f, 0.55f, 0.5f, // in the clear half, 28.8 texels: level 2
        0.0f,  0.0f, 1.0f, 0.0f, 0.0f,  1.0f, // the whole mask: 128 texels, level 2 at most
    };
    TreeBake bake;
    bakeTree(coverage, tables, leaves, 2, bake);
    ASSERT_EQ(bake.indices.size(), 3u);
    EXPECT_EQ(bake.indices[0], kWhollyOpaque);
    EXPECT_EQ(bake.indices[1], kWhollyTransparent);
    EXPECT_EQ(bake.indices[2], 0u) << "the first micromap";
    EXPECT_EQ(bake.wholly[0], 1u);
    EXPECT_EQ(bake.wholly[1], 1u);
    ASSERT_EQ(bake.descriptions.size(), 1u);
    EXPECT_EQ(bake.descriptions[0][0], 0u);
    EXPECT_EQ(bake.descriptions[0][1], 2u | kMicromapFourStates << 16);
    EXPECT_EQ(bake.smallestLevel, 2u);
    EXPECT_EQ(bake.largestLevel, 2u);
    ASSERT_EQ(bake.data.size(), 4u) << "16 micro-triangles, two bits each";
    EXPECT_EQ(bake.microTriangles, 1u + 16u + 16u);
    // Micro-triangle 0 sits at the first corner, in the covered half.
    EXPECT_EQ(bake.data[0] & 3, AlphaCoverage::opaque);
    EXPECT_EQ(bake.perState[0] + bake.perState[1] + bake.perState[3], bake.microTriangles);
}

TEST(ForestMicromapsTest, TheWorkerMergesTheModelsInOrder)
{
    const AlphaCoverage coverage = halfCovered();
    ForestRtWorker worker;
    worker.alpha = coverage.alpha;
    worker.width = 16;
    worker.height = 16;
    worker.largestLevel = 2;
    const std::vector<float> mixed = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f};   // a level-2 micromap
    const std::vector<float> covered = {0.0f, 0.0f, 0.1f, 0.0f, 0.0f, 0.1f}; // wholly opaque
    worker.leaves[0] = mixed;
    worker.leaves[4] = covered;
    worker.leaves[4].insert(worker.leaves[4].end(), mixed.begin(), mixed.end());
    worker.leaves[8] = mixed;
    worker.start();
    worker.thread.join();
    ASSERT_TRUE(worker.done.load());

    ASSERT_EQ(worker.merged.descriptions.size(), 3u);
    EXPECT_EQ(worker.indices[0], std::vector<uint32_t>{0});
    EXPECT_EQ(worker.indices[4], (std::vector<uint32_t>{kWhollyOpaque, 1}));
    EXPECT_EQ(worker.indices[8], std::vector<uint32_t>{2});
    EXPECT_TRUE(worker.indices[1].empty());
    for (uint32_t d = 0; d < 3; ++d)
        EXPECT_EQ(worker.merged.descriptions[d][0], 4 * d) << "each model's data after the last, 4-aligned";
    EXPECT_EQ(worker.merged.data.size(), 128u) << "padded to 128 bytes";
    EXPECT_EQ(worker.merged.wholly[1], 1u);
    EXPECT_EQ(worker.merged.microTriangles, 16u * 3 + 1);
    EXPECT_EQ(worker.merged.smallestLevel, 2u);
}

} // namespace
} // namespace qv
