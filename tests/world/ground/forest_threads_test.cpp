#include "world/ground/forest_threads.h"

#include "world/ground/terrain_constants.h"
#include "world/terrain/terrain_ground.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace qv {
namespace {

// A 4 x 4 forest map, one texel a cell of 8 units from the origin, under kind 1's eight
// placements: a unit either side of the cell's centre along x, their shares apart.
constexpr float kShares[8] = {0.05f, 0.95f, 0.3f, 0.6f, 0.45f, 0.15f, 0.8f, 0.55f};

struct ThreadsRig {
    TerrainGround ground;
    TerrainConstants c{};

    ThreadsRig()
    {
        ground.forestAcross = ground.forestDown = 4;
        ground.forestMap.assign(4 * 4 * 4, 0);
        for (uint32_t k = 0; k < 8; ++k)
            ground.placements.push_back({k % 2 == 0 ? -1.0f : 1.0f, float(k), 0.5f, kShares[k]});
        ground.placementKinds = {{0, 8, 0, 0}, {8, 0, 0, 0}};
        c.tGrid = {8, 4, 4, 1};
        c.tFoliageMap = {4, 4, 1, 1};
        c.tFoliage3 = {1000, 0, 0, 0}; // the trees' reach from the eye at the origin
    }

    void texel(uint32_t x, uint32_t z, uint8_t r, uint8_t b = 0, uint8_t a = 0)
    {
        uint8_t* t = ground.forestMap.data() + (size_t(z) * 4 + x) * 4;
        t[0] = r;
        t[2] = b;
        t[3] = a;
    }

    // The placements listed for each cell (x, z, kind) of level 0 with `base` a cell.
    std::vector<std::vector<uint32_t>> listed(const std::vector<ForestInstance>& cells, uint32_t base = 8,
                                              uint32_t level = 0)
    {
        ForestFrame f;
        f.instances = cells;
        f.levelCount[level] = uint32_t(cells.size());
        listForestThreads(ground, c, base, f);
        EXPECT_EQ(f.threadStart.size(), cells.size() + 1);
        std::vector<std::vector<uint32_t>> out(cells.size());
        for (size_t n = 0; n < cells.size(); ++n)
            for (uint32_t t = f.threadStart[n]; t < f.threadStart[n + 1]; ++t) {
                EXPECT_EQ(f.threads[t][0], n) << "a thread in its cell's run";
                out[n].push_back(f.threads[t][1]);
            }
        EXPECT_EQ(f.threadStart.back(), f.threads.size());
        return out;
    }
};

using List = std::vector<uint32_t>;
const List kAll = {0, 1, 2, 3, 4, 5, 6, 7};

TEST(ForestThreadsTest, ACellTriesOnlyThePlacementsItsDensestTexelCanKeep)
{
    struct Case {
        const char* what;
        uint8_t r, b, a;
        float strength;
        List want;
    };
    // The cell at (4, 4) stands wholly in texel (0, 0); its neighbour (1, 0) is full forest.
    const Case cases[] = {
        {"full forest", 255, 0, 0, 1, kAll},
        {"half forest: shares under 128/255", 128, 0, 0, 1, {0, 2, 4, 5}},
        {"a clearing thins it: 255/255 x (1 - 179/255)", 255, 179, 0, 1, {0, 5}},
        {"the forest's strength halves it", 255, 0, 0, 0.5f, {0, 2, 4, 5}},
        {"a strength past 1 counts as 1", 128, 0, 0, 3, {0, 2, 4, 5}},
        {"a whole clearing holds none", 255, 255, 0, 1, {}},
        {"water holds none", 255, 0, 128, 1, {}},
        {"water under half is no water", 255, 0, 127, 1, kAll},
        {"no forest in the cell's texel, whatever its neighbour holds", 0, 0, 0, 1, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ThreadsRig rig;
        rig.texel(0, 0, k.r, k.b, k.a);
        rig.texel(1, 0, 255);
        rig.c.tFoliageMap[3] = k.strength;
        EXPECT_EQ(rig.listed({{4, 4, 1, 0}}), std::vector<List>{k.want});
    }
}

TEST(ForestThreadsTest, ACellTakesTheDensestTexelItsPlacementsReach)
{
    ThreadsRig rig;
    rig.texel(0, 0, 0);
    rig.texel(1, 0, 128);
    rig.texel(3, 3, 255);
    // Centred on the line between texels 0 and 1 its trees stand in both; a cell off the map's
    // edge reads the edge's texel, as the device's clamp does.
    EXPECT_EQ(rig.listed({{8, 4, 1, 0}, {7.5f, 4, 1, 0}, {100, 100, 1, 0}, {-50, 4, 1, 0}}),
              (std::vector<List>{{0, 2, 4, 5}, {0, 2, 4, 5}, kAll, {}}));
}

TEST(ForestThreadsTest, WithoutAMapToReadEveryPlacementIsTried)
{
    ThreadsRig rig; // every texel empty: with the map read, nothing
    EXPECT_EQ(rig.listed({{4, 4, 1, 0}}), std::vector<List>{{}});
    ThreadsRig unmapped;
    unmapped.c.tFoliageMap[0] = 0; // the device reads no map either
    EXPECT_EQ(unmapped.listed({{4, 4, 1, 0}}), std::vector<List>{kAll});
    ThreadsRig unread;
    unread.ground.forestMap.clear(); // the device's map, which this side cannot read
    EXPECT_EQ(unread.listed({{4, 4, 1, 0}}), std::vector<List>{kAll});
}

TEST(ForestThreadsTest, AFarCellTriesItsLevelsFirstPlacementsAndNoKindNone)
{
    ThreadsRig rig;
    rig.texel(0, 0, 128);
    struct Case {
        uint32_t base, level;
        List want;
    };
    // base / 2^level rounded up: the first placements of the kind's shuffled order.
    const Case cases[] = {{8, 0, {0, 2, 4, 5}}, {8, 1, {0, 2}},        {8, 2, {0}}, {5, 1, {0, 2}},
                          {8, 10, {0}},         {20, 0, {0, 2, 4, 5}}, {0, 0, {}}};
    for (const Case& k : cases)
        EXPECT_EQ(rig.listed({{4, 4, 1, 0}}, k.base, k.level), std::vector<List>{k.want})
            << k.base << " at level " << k.level;
    // Kind 0, a kind without placements and a kind past the ground's take no thread.
    EXPECT_EQ(rig.listed({{4, 4, 0, 0}, {4, 4, 2, 0}, {4, 4, 3, 0}, {4, 4, 1, 0}}),
              (std::vector<List>{{}, {}, {}, {0, 2, 4, 5}}));
}

TEST(ForestThreadsTest, CellsOfOneKindAtTwoLevelsEachTryTheirOwnCountAndAShareNotANumberNone)
{
    ThreadsRig rig;
    rig.texel(0, 0, 255);
    rig.texel(1, 0, 128);
    rig.ground.placements[2][3] = std::numeric_limits<float>::quiet_NaN();
    ForestFrame f;
    // Two cells at level 0 (full forest, then half), one at level 1 (full forest).
    f.instances = {{4, 4, 1, 0}, {12, 4, 1, 0}, {4, 4, 1, 0}};
    f.levelCount[0] = 2;
    f.levelCount[1] = 1;
    f.levelStart[1] = 2;
    listForestThreads(rig.ground, rig.c, 8, f);
    const std::vector<std::array<uint32_t, 2>> want = {{0, 0}, {0, 1}, {0, 3}, {0, 4}, {0, 5}, {0, 6}, {0, 7},
                                                       {1, 0}, {1, 4}, {1, 5}, {2, 0}, {2, 1}, {2, 3}};
    EXPECT_EQ(f.threads, want);
    EXPECT_EQ(f.threadStart, (std::vector<uint32_t>{0, 7, 10, 13}));
}

TEST(ForestThreadsTest, ACellWhosePlacementsAllLiePastTheReachTriesNone)
{
    ThreadsRig rig;
    rig.texel(0, 0, 255); // the texel the cell below reads
    rig.c.tCam = {0, 0, -100, 0};
    struct Case {
        float reach;
        List want;
    };
    // The cell at (0, 0) holds placements from x -1 to 1 at z 0.5: the nearest 100.5 out.
    const Case cases[] = {{100.6f, kAll}, {100.45f, kAll}, {100.3f, {}}, {0, {}}};
    for (const Case& k : cases) {
        rig.c.tFoliage3[0] = k.reach;
        EXPECT_EQ(rig.listed({{0, 0, 1, 0}}), std::vector<List>{k.want}) << k.reach;
    }
}

TEST(ForestThreadsTest, TheRowsHoldTheCellsThenTheThreadsTwoARow)
{
    ForestFrame f;
    f.instances = {{1.5f, 2, 1, 0.25f}, {3, 4, 2, 0.5f}};
    f.threads = {{0, 7}, {1, 0}, {1, 9}};
    // Rows kept from a longer list before: every byte is written again.
    std::vector<std::array<uint32_t, 4>> rows(6, {0xEEEEEEEE, 0xEEEEEEEE, 0xEEEEEEEE, 0xEEEEEEEE});
    rows.resize(forestCullRowCount(f));
    ASSERT_EQ(rows.size(), 4u);
    writeForestCullRows(f, rows.data());
    float cell[4];
    std::memcpy(cell, rows[1].data(), 16);
    EXPECT_EQ(cell[0], 3.0f);
    EXPECT_EQ(cell[3], 0.5f);
    EXPECT_EQ(rows[2], (std::array<uint32_t, 4>{0, 7, 1, 0}));
    EXPECT_EQ(rows[3], (std::array<uint32_t, 4>{1, 9, 0, 0}));
}

} // namespace
} // namespace qv
