#include "world/ground/tile_map_follow.h"

#include "temp_folder.h"
#include "world/ground/tile_stage.h"
#include "world/terrain/terrain_data.h"
#include "world/terrain/terrain_set.h"
#include "world/terrain/tile_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>

namespace qv {
namespace {

// The built area is 12 x 8 cells (the 8 x 4 map and a ring of 2), in chunks of 4 cells.
constexpr uint32_t kColumns = 12;

uint32_t builtCell(int32_t mapColumn, int32_t mapRow)
{
    return uint32_t(mapRow + 2) * kColumns + uint32_t(mapColumn + 2);
}

bool sameChunk(const TileChunk& a, const TileChunk& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}
bool sameVertex(const TileVertex& a, const TileVertex& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Per built-area cell of one chunk: its triangles' heights (each triangle's mean), by the cell
// its mean position falls in.
std::map<uint32_t, std::vector<float>> trianglesByCell(const TileGround& ground, const TileChunk& chunk)
{
    std::map<uint32_t, std::vector<float>> cells;
    for (uint32_t t = 0; t < chunk.indexCount; t += 3) {
        float x = 0, z = 0, height = 0;
        for (uint32_t i = 0; i < 3; ++i) {
            const TileVertex& v = ground.vertices[chunk.firstVertex + ground.indices[chunk.firstIndex + t + i]];
            x += v.x / 3;
            z += v.z / 3;
            height += v.height / 3;
        }
        const int32_t column = chunk.firstColumn + 2 + std::clamp(int32_t(std::floor(x / 64)), 0, 3);
        const int32_t row = chunk.firstRow + 2 + std::clamp(int32_t(std::floor(z / 64)), 0, 3);
        cells[uint32_t(row) * kColumns + uint32_t(column)].push_back(height);
    }
    return cells;
}

class TileMapFollowTest : public testing::Test {
protected:
    void SetUp() override
    {
        test::writeTileFolder(folder_.path("ground"), 0);
        tiles_.start(folder_.path("ground"), "", test::tileFolderParams());
        tiles_.wait();
        ASSERT_TRUE(tiles_.poll()) << tiles_.status;
        built_ = *tiles_.tileGround;
        std::string why;
        ASSERT_TRUE(readTerrainTxt(folderSet_, folder_.path("ground"), &why)) << why;
        titleMap_ = folderSet_.map;
    }

    void setMap(uint32_t column, uint32_t row, uint16_t kind) { titleMap_[row * 8 + column] = kind; }
    bool compare() { return compareTitleMap(tiles_, &titleMap_); }
    const TileGround& ground() const { return *tiles_.tileGround; }

    const TileChunk* chunkAt(int32_t firstColumn, int32_t firstRow) const
    {
        for (const TileChunk& chunk : ground().chunks)
            if (chunk.firstColumn == firstColumn && chunk.firstRow == firstRow)
                return &chunk;
        return nullptr;
    }

    void expectAsBuilt() const
    {
        ASSERT_EQ(ground().vertices.size(), built_.vertices.size());
        for (size_t i = 0; i < built_.vertices.size(); ++i)
            ASSERT_TRUE(sameVertex(ground().vertices[i], built_.vertices[i])) << i;
        EXPECT_EQ(ground().indices, built_.indices);
        ASSERT_EQ(ground().chunks.size(), built_.chunks.size());
        for (size_t i = 0; i < built_.chunks.size(); ++i)
            EXPECT_TRUE(sameChunk(ground().chunks[i], built_.chunks[i])) << i;
    }

    test::TempFolder folder_;
    TileStage tiles_;
    TileGround built_;
    TerrainSet folderSet_;
    std::vector<uint16_t> titleMap_;
};

TEST_F(TileMapFollowTest, TheFoldersOwnMapChangesNothing)
{
    EXPECT_FALSE(compareTitleMap(tiles_, nullptr));
    EXPECT_FALSE(compare());
    EXPECT_EQ(tiles_.cellsDiffering, 0u);
    EXPECT_EQ(tiles_.reason, "");
    EXPECT_FALSE(compare());
    EXPECT_EQ(tiles_.generation, 1u);
    expectAsBuilt();
}

TEST_F(TileMapFollowTest, AChangedCellIsLaidWithTheTitlesKindAndPutBack)
{
    // Map cell (4, 1), kind 1 at height 0, becomes kind 5 at height 20: built cell (6, 3) of
    // chunk 1 (the built area's columns 4 to 7, rows 0 to 3).
    setMap(4, 1, 5);
    ASSERT_TRUE(compare());
    EXPECT_EQ(tiles_.generation, 2u);
    EXPECT_EQ(tiles_.overrides, (std::vector<std::pair<uint32_t, uint32_t>>{{builtCell(4, 1), 5}}));
    EXPECT_EQ(tiles_.chunksRemade, 1u);
    EXPECT_EQ(tiles_.quadsLaid, 1u);
    // The built geometry stays in the lists as it was; the remade chunk comes after it.
    for (size_t i = 0; i < built_.vertices.size(); ++i)
        ASSERT_TRUE(sameVertex(ground().vertices[i], built_.vertices[i]));
    const TileChunk* remade = chunkAt(2, -2);
    ASSERT_NE(remade, nullptr);
    EXPECT_GE(remade->firstVertex, built_.vertices.size());
    EXPECT_EQ(remade->highest, 20);
    const TileChunk* before = nullptr;
    for (const TileChunk& chunk : built_.chunks)
        if (chunk.firstColumn == 2 && chunk.firstRow == -2)
            before = &chunk;
    ASSERT_NE(before, nullptr);
    // Every other cell keeps its triangles; the changed one holds kind 5's two at 20.
    auto expected = trianglesByCell(built_, *before);
    expected[builtCell(4, 1)] = {20, 20};
    EXPECT_EQ(trianglesByCell(ground(), *remade), expected);
    // Every other chunk is as built.
    for (size_t i = 0; i < built_.chunks.size(); ++i) {
        if (!(built_.chunks[i].firstColumn == 2 && built_.chunks[i].firstRow == -2)) {
            EXPECT_TRUE(sameChunk(ground().chunks[i], built_.chunks[i])) << i;
        }
    }

    // A second change remakes from the tile set as built: the lists do not grow further.
    setMap(4, 1, 2);
    ASSERT_TRUE(compare());
    const size_t once = ground().vertices.size();
    setMap(4, 1, 5);
    ASSERT_TRUE(compare());
    EXPECT_LE(ground().vertices.size(), once + 8);

    titleMap_ = folderSet_.map;
    ASSERT_TRUE(compare());
    EXPECT_TRUE(tiles_.overrides.empty());
    expectAsBuilt();
}

TEST_F(TileMapFollowTest, RingCellsRepeatingAChangedCellChangeWithIt)
{
    // Map cell (0, 0) holds the ring's corner: built cells (0..2, 0..2) all take it.
    setMap(0, 0, 2);
    ASSERT_TRUE(compare());
    EXPECT_EQ(tiles_.overrides.size(), 9u);
    EXPECT_EQ(tiles_.quadsLaid, 9u);
    EXPECT_EQ(tiles_.chunksRemade, 1u);
    const auto cells = trianglesByCell(ground(), *chunkAt(-2, -2));
    for (uint32_t row = 0; row < 3; ++row)
        for (uint32_t column = 0; column < 3; ++column)
            EXPECT_EQ(cells.at(row * kColumns + column), (std::vector<float>{1, 1})) << column << ", " << row;
}

TEST_F(TileMapFollowTest, KindZeroLeavesTheCellEmpty)
{
    setMap(4, 1, 0);
    ASSERT_TRUE(compare());
    EXPECT_EQ(tiles_.overrides, (std::vector<std::pair<uint32_t, uint32_t>>{{builtCell(4, 1), 0}}));
    EXPECT_EQ(tiles_.quadsLaid, 0u);
    EXPECT_EQ(trianglesByCell(ground(), *chunkAt(2, -2)).count(builtCell(4, 1)), 0u);
}

TEST_F(TileMapFollowTest, AChunkLeftWithoutTrianglesStaysListed)
{
    // The last chunk of the first row: map columns 6 and 7 of rows 0 and 1, and the ring.
    for (uint32_t column : {6u, 7u})
        for (uint32_t row : {0u, 1u})
            setMap(column, row, 0);
    ASSERT_TRUE(compare());
    EXPECT_EQ(tiles_.overrides.size(), 16u);
    const TileChunk* emptied = chunkAt(6, -2);
    ASSERT_NE(emptied, nullptr);
    EXPECT_EQ(emptied->indexCount, 0u);
    EXPECT_EQ(ground().chunks.size(), built_.chunks.size());
    for (const TileChunk& chunk : built_.chunks)
        if (chunk.firstColumn == 6 && chunk.firstRow == -2) {
            EXPECT_EQ(emptied->lowest, chunk.lowest);
            EXPECT_EQ(emptied->highest, chunk.highest);
        }
}

TEST_F(TileMapFollowTest, AQuadWhoseRegionTheAtlasLacksIsNotLaid)
{
    // Kind 2's region is made unknown to the atlas before the follower first looks.
    for (TileRegion& region : tiles_.tileGround->regions)
        if (region.palette == 1)
            region.palette = 77;
    setMap(4, 1, 2);
    ASSERT_TRUE(compare());
    EXPECT_EQ(tiles_.quadsLaid, 0u);
    EXPECT_EQ(trianglesByCell(ground(), *chunkAt(2, -2)).count(builtCell(4, 1)), 0u);
}

TEST_F(TileMapFollowTest, MapsThatAreNotThisGroundsAreRefused)
{
    titleMap_.push_back(1);
    EXPECT_FALSE(compare());
    EXPECT_EQ(tiles_.reason, "the title's map is not the folder's size");

    // A folder map of 24 x 24 cells compared with a title map differing in 513 of them.
    tiles_.folderSet->grid_width = tiles_.folderSet->grid_height = 24;
    tiles_.folderSet->map.assign(576, 1);
    titleMap_.assign(576, 1);
    std::fill(titleMap_.begin(), titleMap_.begin() + 513, uint16_t(2));
    EXPECT_FALSE(compare());
    EXPECT_EQ(tiles_.cellsDiffering, 513u);
    EXPECT_EQ(tiles_.reason,
              "the title's map differs from the folder's in 513 cells, more than 512: not this ground's, not followed");
    expectAsBuilt();
}

TEST_F(TileMapFollowTest, AFolderThatCannotBeReadIsSaidAndReadAgain)
{
    std::filesystem::remove(folder_.path("ground/terrain.txt"));
    setMap(4, 1, 5);
    EXPECT_FALSE(compare());
    EXPECT_EQ(tiles_.reason.rfind("the folder's map could not be read to compare: ", 0), 0u) << tiles_.reason;
    EXPECT_EQ(tiles_.folderSet, nullptr);
    test::writeTileFolder(folder_.path("ground"), 0);
    setMap(4, 1, 2);
    EXPECT_TRUE(compare());
    EXPECT_EQ(tiles_.reason, "");
}

} // namespace
} // namespace qv
