#include "world/terrain/relief.h"

#include "base/bytes.h"
#include "world/terrain/ground_folder.h"
#include "world/terrain/ground_layers.h"
#include "world/terrain/terrain_data.h"
#include "world/terrain/terrain_ground.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

class ReliefTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(test::generatedGroundFolder().empty());
        std::string reason;
        ASSERT_TRUE(readTerrainTxt(set_, test::generatedGroundFolder(), &reason)) << reason;
        terrainBuild(set_, 4, 8, built_, nullptr);
        ASSERT_TRUE(built_.built);
    }

    TerrainSet set_;
    TerrainGround built_;
};

TEST_F(ReliefTest, ANoteSaysWhyAFileIsNotLaid)
{
    std::vector<uint8_t> otherGrid = set_.relief_data;
    putLe32(otherGrid.data() + 12, 9);
    // No cells, at 6 nodes a cell.
    std::vector<uint8_t> sixNodes(set_.relief_data.begin(), set_.relief_data.begin() + 32);
    putLe32(sixNodes.data() + 8, 1);
    putLe32(sixNodes.data() + 20, 6);
    putLe32(sixNodes.data() + 24, 0);
    struct Case {
        std::vector<uint8_t> bytes;
        const char* note;
    };
    const Case cases[] = {
        {{'n', 'o'}, "relief.bin: not a relief file (no QVRELIEF)"},
        {otherGrid, "relief.bin: made for another grid"},
        {sixNodes, "relief.bin: made at 6 nodes a cell, which the ground's 4 does not divide"},
    };
    for (const Case& c : cases) {
        TerrainSet set = set_;
        set.relief_data = c.bytes;
        TerrainGround g = built_;
        fitReliefToGrid(set, g);
        EXPECT_EQ(g.reliefNote, c.note);
        EXPECT_EQ(g.heights, built_.heights) << c.note;
        EXPECT_EQ(g.reliefNodesMoved, 0u);
    }
    TerrainSet none = set_;
    none.relief_data.clear();
    TerrainGround g = built_;
    fitReliefToGrid(none, g);
    EXPECT_EQ(g.reliefNote, "");
    EXPECT_EQ(g.heights, built_.heights);
}

TEST_F(ReliefTest, AMarginHoldsTheNodesNearBuildings)
{
    std::vector<uint8_t> mask;
    buildingNodeMask(set_, built_, mask);
    ASSERT_EQ(mask.size(), size_t(33) * 25);
    // The town block's base covers its cell: all 25 nodes, and none of the next cell's.
    uint32_t marked = 0;
    for (uint8_t m : mask)
        marked += m;
    EXPECT_EQ(marked, 25u);
    EXPECT_EQ(mask[size_t(8) * 33 + 12], 1);
    EXPECT_EQ(mask[size_t(8) * 33 + 11], 0);

    TerrainSet set = set_;
    set.relief_built_margin = 1;
    TerrainGround g = built_;
    fitReliefToGrid(set, g);
    EXPECT_EQ(g.reliefCellsRefused, 1u);
    EXPECT_EQ(g.reliefNodesMoved, 9u);
}

} // namespace
} // namespace qv
