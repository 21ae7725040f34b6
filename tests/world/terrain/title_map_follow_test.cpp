#include "world/terrain/title_map_follow.h"

#include "world/grid/grid_ops.h"
#include "world/terrain/title_ground.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using test::kTitleGroundSide;

uint32_t cellAt(uint32_t column, uint32_t row)
{
    return row * kTitleGroundSide + column;
}

class TitleMapFollowTest : public testing::Test {
protected:
    void SetUp() override
    {
        built_ = test::titleGround();
        ASSERT_TRUE(built_.ground.built);
        set_ = built_.set;
        ground_ = built_.ground;
        titleMap_ = set_.map;
    }

    bool follow() { return followTitleMap(follow_, set_, ground_, titleMap_, {heights_, texels_, cells_}); }

    // The ground as the folder built it, every record the follower may change.
    void expectAsBuilt() const
    {
        EXPECT_EQ(set_.map, built_.set.map);
        EXPECT_EQ(ground_.heights, built_.ground.heights);
        EXPECT_EQ(ground_.colour, built_.ground.colour);
        EXPECT_EQ(ground_.cover, built_.ground.cover);
        EXPECT_EQ(ground_.cellKinds, built_.ground.cellKinds);
        EXPECT_EQ(ground_.cellLow, built_.ground.cellLow);
        EXPECT_EQ(ground_.cellHigh, built_.ground.cellHigh);
        EXPECT_TRUE(follow_.savedCells.empty());
        EXPECT_TRUE(follow_.overrides.empty());
    }

    float nodeHeight(uint32_t column, uint32_t row) const
    {
        return float(ground_.heights[size_t(row) * ground_.heightsAcross + column]) * ground_.heightStep +
               ground_.heightBase;
    }

    test::TitleGround built_;
    TerrainSet set_;
    TerrainGround ground_;
    std::vector<uint16_t> titleMap_;
    TitleMapFollow follow_;
    CellBox heights_, texels_, cells_;
};

TEST_F(TitleMapFollowTest, TheFoldersOwnMapChangesNothing)
{
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_FALSE(follow());
        EXPECT_EQ(follow_.cellsDiffering, 0u);
        EXPECT_EQ(follow_.reason, "");
    }
    expectAsBuilt();
    EXPECT_EQ(follow_.remakes, 0u);
}

TEST_F(TitleMapFollowTest, AChangeAndItsRevertRestoreTheCellBitExactly)
{
    // Cell (5, 7) of kind 1 (height 0) becomes kind 2 (height 40); its high bits stay.
    const uint32_t cell = cellAt(5, 7);
    set_.map[cell] |= 0x0400;
    built_.set.map[cell] |= 0x0400;
    titleMap_ = set_.map;
    titleMap_[cell] = uint16_t(2 | 0x2000);
    ASSERT_TRUE(follow());
    EXPECT_EQ(follow_.cellsDiffering, 1u);
    EXPECT_EQ(set_.map[cell], uint16_t(0x0400 | 2));
    EXPECT_EQ(ground_.cellKinds[cell], 2u);
    EXPECT_EQ(ground_.cellLow[cell], 40);
    EXPECT_EQ(ground_.cellHigh[cell], 40);
    // The cell's own nodes stand at 40; those of its far edges belong to the next cells,
    // which stay at 0. Its texels take kind 2's colour.
    for (uint32_t row = 14; row <= 16; ++row)
        for (uint32_t column = 10; column <= 12; ++column)
            EXPECT_NEAR(nodeHeight(column, row), column < 12 && row < 16 ? 40 : 0, 0.01f) << column << ", " << row;
    EXPECT_NEAR(nodeHeight(9, 14), 0, 0.01f);
    const uint32_t kindTwo = 0xFF181818u; // palette word 3 x 0x0421
    for (uint32_t y = 14; y < 16; ++y)
        for (uint32_t x = 10; x < 12; ++x)
            EXPECT_EQ(ground_.colour[y * ground_.texelsAcross + x], kindTwo);
    EXPECT_EQ(heights_, (CellBox{10, 14, 3, 3}));
    EXPECT_EQ(texels_, (CellBox{10, 14, 2, 2}));
    EXPECT_EQ(cells_, (CellBox{5, 7, 1, 1}));
    EXPECT_EQ(follow_.remakes, 1u);
    // The same map again changes nothing.
    EXPECT_FALSE(follow());

    titleMap_ = built_.set.map;
    ASSERT_TRUE(follow());
    expectAsBuilt();
    EXPECT_EQ(follow_.remakes, 2u);
}

TEST_F(TitleMapFollowTest, NeighboursChangedOneAfterTheOtherComeBackBitExactly)
{
    // Two cells sharing an edge of nodes, changed in turn to two kinds, then a third on the
    // first: each keeps the folder's state, even on the edge the other remade first. The
    // folder's code of a node on that edge is not the one a remake gives it (as where the
    // build filled a crack or the relief rounded it).
    const size_t edgeNode = size_t(14) * ground_.heightsAcross + 12;
    ground_.heights[edgeNode] += 7;
    built_.ground.heights[edgeNode] += 7;
    titleMap_[cellAt(5, 7)] = 2;
    ASSERT_TRUE(follow());
    titleMap_[cellAt(6, 7)] = 4;
    ASSERT_TRUE(follow());
    titleMap_[cellAt(5, 7)] = 3;
    ASSERT_TRUE(follow());
    EXPECT_EQ(follow_.savedCells.size(), 2u);
    EXPECT_EQ(ground_.cellKinds[cellAt(5, 7)], 3u);
    EXPECT_NEAR(nodeHeight(12, 14), 20, 0.01f); // the shared edge: kind 4's cell is the right one
    titleMap_ = built_.set.map;
    ASSERT_TRUE(follow());
    expectAsBuilt();
}

TEST_F(TitleMapFollowTest, TheFirstSavedStateIsTheFolders)
{
    const uint32_t cell = cellAt(3, 3);
    const std::vector<uint16_t> folderHeights = [&] {
        std::vector<uint16_t> codes;
        for (uint32_t row = 6; row <= 8; ++row)
            for (uint32_t column = 6; column <= 8; ++column)
                codes.push_back(ground_.heights[row * ground_.heightsAcross + column]);
        return codes;
    }();
    for (uint16_t kind : {2, 3, 4}) {
        titleMap_[cell] = kind;
        ASSERT_TRUE(follow());
        ASSERT_EQ(follow_.savedCells.count(cell), 1u);
        EXPECT_EQ(follow_.savedCells.at(cell).heights, folderHeights);
        EXPECT_EQ(follow_.savedCells.at(cell).low, 0);
    }
    EXPECT_EQ(follow_.remakes, 3u);
}

TEST_F(TitleMapFollowTest, KindsOutsideTheSetCountButKeepTheFolders)
{
    titleMap_[cellAt(1, 1)] = 2;
    ASSERT_TRUE(follow());
    // Kind 0 and a kind past the set's four: both differ, neither is drawn, and the cell
    // overridden before is put back.
    titleMap_[cellAt(1, 1)] = 0;
    titleMap_[cellAt(2, 2)] = 9;
    ASSERT_TRUE(follow());
    EXPECT_EQ(follow_.cellsDiffering, 2u);
    EXPECT_EQ(set_.map[cellAt(2, 2)], 1u);
    expectAsBuilt();
}

TEST_F(TitleMapFollowTest, FiveHundredTwelveCellsAreFollowedAndOneMoreIsNot)
{
    // The first 512 cells of kind 1 become kind 2.
    uint32_t changed = 0;
    for (uint32_t j = 0; j < titleMap_.size() && changed < 512; ++j)
        if (titleMap_[j] == 1) {
            titleMap_[j] = 2;
            ++changed;
        }
    ASSERT_TRUE(follow());
    EXPECT_EQ(follow_.cellsDiffering, 512u);
    EXPECT_EQ(follow_.reason, "");
    EXPECT_EQ(follow_.overrides.size(), 512u);
    const TerrainGround followed = ground_;

    for (uint32_t j = 0; j < titleMap_.size(); ++j)
        if (titleMap_[j] == 1) {
            titleMap_[j] = 2;
            break;
        }
    CellBox before = heights_;
    EXPECT_FALSE(follow());
    EXPECT_EQ(follow_.cellsDiffering, 513u);
    EXPECT_EQ(follow_.reason,
              "the title's map differs from the folder's in 513 cells, more than 512: not this ground's, not followed");
    EXPECT_EQ(ground_.heights, followed.heights);
    EXPECT_EQ(ground_.colour, followed.colour);
    EXPECT_EQ(follow_.overrides.size(), 512u);
    EXPECT_EQ(heights_, before);

    // The reason goes as soon as a map is followed again.
    titleMap_ = built_.set.map;
    ASSERT_TRUE(follow());
    EXPECT_EQ(follow_.reason, "");
    expectAsBuilt();
}

TEST_F(TitleMapFollowTest, AMapOfAnotherSizeIsNotFollowed)
{
    titleMap_.pop_back();
    EXPECT_FALSE(follow());
    EXPECT_EQ(follow_.reason, "the title's map is not the folder's size");
    expectAsBuilt();
}

TEST_F(TitleMapFollowTest, AGroundNotBuiltIsLeftAlone)
{
    ground_.built = false;
    titleMap_[0] = 2;
    EXPECT_FALSE(follow());
    EXPECT_TRUE(follow_.folderMap.empty());
}

TEST(CellMarginsTest, ReliefAndDetailWidenTheRange)
{
    TerrainSet set;
    set.grid_width = set.grid_height = 2;
    TerrainGround ground;
    ground.heightsPerCell = 1;
    ground.heightStep = 0.5f;
    ground.reliefStep = 2;
    ground.cellLow.assign(4, 10);
    ground.cellHigh.assign(4, 10);
    // Cell 1's brick of 2 x 2 offsets: -3 and +5 move it down 3 and up 5 steps of 1 unit.
    ground.reliefBrickIndex = {0, 1, 0, 0};
    ground.reliefBricks = {-3, 0, 5, 1};
    // Cell 2's detail block 0 (atlas value 1) holds -32767 and 16383 at amplitude 4.
    ground.detailAcross = 65;
    ground.detailDown = 2 + 65;
    ground.detailAtlas.assign(size_t(65) * 67, 0);
    ground.detailAtlas[1 * 65 + 0] = 1;
    ground.detailAtlas[(2 + 10) * 65 + 7] = -32767;
    ground.detailAtlas[(2 + 64) * 65 + 64] = 16383;
    ground.detailAmplitude = 4;
    for (uint32_t cell = 0; cell < 4; ++cell)
        set.addCellMargins(ground, cell);
    EXPECT_EQ(ground.cellLow, (std::vector<float>{10, 7, 6, 10}));
    EXPECT_FLOAT_EQ(ground.cellHigh[1], 15);
    EXPECT_NEAR(ground.cellHigh[2], 12, 0.001f);
    EXPECT_EQ(ground.cellHigh[0], 10);
}

} // namespace
} // namespace qv
