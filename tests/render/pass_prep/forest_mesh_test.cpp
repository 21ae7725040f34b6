#include "render/pass_prep/forest_mesh.h"

#include "world/trees/tree_assets.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

namespace qv::test {
namespace {

TEST(ForestMeshTest, TheMeshInfoTakesTheAssetsGroupsAndCountsAsFloats)
{
    TreeAssets a;
    a.baseVertex = {0, 100, 200, 300};
    a.modelVertices = {10, 11, 12, 13};
    a.barkIndices = {60, 61, 62, 63};
    a.leafIndices = {30, 31, 32, 33};
    a.twigsFrom = {5, 6, 7, 8};
    a.levelIndices[0].resize(90);
    a.levelIndices[3].resize(4);
    a.modelCards = {0, 1, 7, 768};
    a.models = 9;
    a.vertices.resize(42);
    const ForestMeshInfo info = forestMeshInfo(a);
    EXPECT_EQ(info[1], 100u);
    EXPECT_EQ(info[7], 13u);
    EXPECT_EQ(info[8], 60u);
    EXPECT_EQ(info[15], 33u);
    EXPECT_EQ(info[19], 8u);
    EXPECT_EQ(info[20], 90u);
    EXPECT_EQ(info[23], 4u);
    EXPECT_EQ(std::bit_cast<float>(info[24]), 1.0f) << "a count of 0 is 1.0";
    EXPECT_EQ(std::bit_cast<float>(info[25]), 1.0f);
    EXPECT_EQ(std::bit_cast<float>(info[26]), 7.0f);
    EXPECT_EQ(info[28], 768u);
    EXPECT_EQ(info[29], 9u);
    EXPECT_EQ(info[30], 42u);
}

TEST(ForestMeshTest, VerticesArePackedInFourGroupsAndTheSlotsPairTheParts)
{
    TreeAssets a;
    TreeVertex v{};
    uint32_t words[15];
    for (uint32_t i = 0; i < 15; ++i)
        words[i] = 100 + i;
    std::memcpy(&v, words, sizeof words);
    a.vertices = {v};
    std::vector<uint32_t> packed;
    packForestVertices(a, packed);
    EXPECT_EQ(packed,
              (std::vector<uint32_t>{100, 101, 102, 106, 103, 104, 105, 107, 108, 109, 113, 114, 110, 111, 112, 0}));

    ForestMeshInfo info{};
    info[8 + 3] = 120; // level 3's first part
    info[12 + 3] = 36; // and its second
    info[8] = 600;
    info[16] = 420;     // level 0's twigs from index 420
    info[16 + 3] = 120; // level 3 has none
    info[4 + 3] = 4;    // a card of four vertices
    using Row = std::array<uint32_t, 8>;
    const ForestArgSlots slots = forestArgSlots(info, 0);
    EXPECT_EQ(slots[8], (Row{0, 120, 0, 0, 120}));
    EXPECT_EQ(slots[9], (Row{0, 36, 120, 0, 36}));
    EXPECT_EQ(slots[12][0], 3u) << "rows 12 and 13 are bucket 3";
    EXPECT_EQ(slots[0], (Row{0, 600, 0, 0, 420})) << "the near wood without its twigs stops where they begin";

    // Flat, a card level's second part starts after every tree's first, and the rows name
    // the card's vertices; the full levels keep their instanced rows.
    const ForestArgSlots flat = forestArgSlots(info, 1000);
    EXPECT_EQ(flat[8], (Row{0, 120, 0, 4, 120}));
    EXPECT_EQ(flat[9], (Row{0, 36, 120000, 4, 36}));
    EXPECT_EQ(flat[0], slots[0]);
}

TEST(ForestMeshTest, TheFlatCardListHoldsEachPartForEveryTreeInTurnOrNothingWhereTheCardLevelsDiffer)
{
    // Card levels 2 and 3 alike: four vertices, a first part of three indices, a second of
    // three.
    ForestMeshInfo info{};
    for (uint32_t level : {2u, 3u}) {
        info[4 + level] = 4;
        info[8 + level] = 3;
        info[12 + level] = 3;
    }
    const std::vector<uint16_t> list = {0, 1, 2, 2, 1, 3};
    EXPECT_EQ(flatCardList(info, list, 3),
              (std::vector<uint32_t>{0, 1, 2, 4, 5, 6, 8, 9, 10, 2, 1, 3, 6, 5, 7, 10, 9, 11}));

    struct Case {
        const char* what;
        uint32_t word;
        uint32_t value;
        std::vector<uint16_t> list;
    };
    const Case refused[] = {
        {"level 3's card of another vertex count", 4 + 3, 6, list},
        {"level 3's parts split elsewhere", 8 + 3, 0, list},
        {"a list longer than the parts", 0, 0, {0, 1, 2, 2, 1, 3, 0}},
        {"a vertex past the card's", 0, 0, {0, 1, 2, 2, 1, 4}},
        {"no vertices", 4 + 2, 0, list},
    };
    for (const Case& c : refused) {
        ForestMeshInfo changed = info;
        if (c.word != 0)
            changed[c.word] = c.value;
        if (c.word == 4 + 2)
            changed[4 + 3] = 0;
        EXPECT_TRUE(flatCardList(changed, c.list, 3).empty()) << c.what;
    }
}

class LeafAtlasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        assets.branchesTexels.assign(1024 * 1024, 0x80FFFFFFu);
        // Nine models of four vertices from vertex 0; level 0: two bark indices, then ten
        // card indices.
        for (uint32_t i = 0; i < 36; ++i) {
            TreeVertex v{};
            v.uv[0] = float(i);
            v.uv[1] = float(i) + 0.5f;
            assets.vertices.push_back(v);
        }
        assets.levelIndices[0] = {0, 1, 0, 1, 2, 1, 2, 3, 3, 2, 1, 0};
        info[0] = 0;
        info[4] = 4;
        info[8] = 2;
        info[12] = 10;
    }
    TreeAssets assets;
    ForestMeshInfo info{};
    LeafCards cards;
    std::string reason;
};

TEST_F(LeafAtlasTest, TheCardsAreLevelZerosSecondPartThreeIndicesACard)
{
    ASSERT_TRUE(checkLeafAtlas(assets, info, cards, reason)) << reason;
    EXPECT_EQ(cards.cards, 3u) << "ten indices make three cards; the tenth is not used";
    EXPECT_EQ(cards.alpha[5], 0x80);
    ASSERT_EQ(cards.uv[0].size(), 18u);
    EXPECT_EQ(cards.uv[0][0], 0.0f);
    EXPECT_EQ(cards.uv[0][3], 1.5f);
    EXPECT_EQ(cards.uv[8][0], 32.0f) << "model 8's vertices start at 8 × 4";
}

TEST_F(LeafAtlasTest, ARefusalKeepsTheEarlierRecord)
{
    ASSERT_TRUE(checkLeafAtlas(assets, info, cards, reason));
    assets.branchesTexels.resize(1024 * 1023);
    EXPECT_FALSE(checkLeafAtlas(assets, info, cards, reason));
    EXPECT_EQ(reason, "the leaf atlas is not the size the forest uploads");
    EXPECT_EQ(cards.cards, 3u) << "the earlier record stays";

    assets.branchesTexels.resize(1024 * 1024);
    info[12] = 11;
    EXPECT_FALSE(checkLeafAtlas(assets, info, cards, reason));
    EXPECT_EQ(reason, "the cards' indices are not level 0's own");

    info[12] = 10;
    assets.vertices.resize(35); // model 8's last vertex is gone
    EXPECT_FALSE(checkLeafAtlas(assets, info, cards, reason));
    EXPECT_EQ(reason, "a card's vertex past the mesh");
    EXPECT_EQ(cards.uv[8].size(), 18u) << "kept from before";
}

} // namespace
} // namespace qv::test
