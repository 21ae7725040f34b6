#include "render/d3d12/rays/forest_rt_block.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace qv {
namespace {

TEST(ForestRtBlockTest, InstanceSlotsFollowTheArenaWithHeadroom)
{
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0, 1024},      {1, 2048},      {1000, 3072},   {20000, 26624},
        {24575, 31744}, {24577, 32768}, {26000, 32768}, {UINT32_MAX, 32768},
    };
    for (const auto& [count, slots] : cases)
        EXPECT_EQ(forestInstanceSlots(count), slots) << count;
}

TEST(ForestRtBlockTest, TheBlockHoldsItsFieldsAtTheirOffsets)
{
    static_assert(offsetof(ForestRtBlock, frEye) == 16);
    static_assert(offsetof(ForestRtBlock, frBlas) == 32);
    static_assert(offsetof(ForestRtBlock, frSun) == 112);
    static_assert(offsetof(ForestRtBlock, frReach) == 128);
    static_assert(offsetof(ForestRtBlock, frSpheres) == 144);
    std::array<uint64_t, 9> structures;
    for (size_t m = 0; m < 9; ++m)
        structures[m] = 0x100000000ull * (m + 1) + 0x100 * m;
    const ForestRtBlock b = makeForestRtBlock(2048, {1.5, -2.0, 1e6}, structures, {3, -4, 4},
                                              {{1, 2, 3, 4}, {5, 6, 7, 8}}, 40);
    EXPECT_EQ(b.frN[0], 2048u);
    EXPECT_EQ(b.frN[1], 0u);
    EXPECT_EQ(b.frN[3], 32768u);
    EXPECT_EQ(b.frEye[2], 1e6f);
    EXPECT_EQ(b.frBlas[0][0], 0u);
    EXPECT_EQ(b.frBlas[0][1], 1u);
    EXPECT_EQ(b.frBlas[0][2], 0x100u);
    EXPECT_EQ(b.frBlas[0][3], 2u);
    EXPECT_EQ(b.frBlas[4][0], 0x800u);
    EXPECT_EQ(b.frBlas[4][1], 9u);
    EXPECT_EQ(b.frBlas[4][2], 0u) << "the tenth pair is empty";
    EXPECT_FLOAT_EQ(b.frSun[0], 0.6f);
    EXPECT_FLOAT_EQ(b.frSun[1], 0.8f);
    EXPECT_FLOAT_EQ(b.frSun[2], 0.8f);
    EXPECT_EQ(b.frSun[3], 1.0f) << "the sun is up when its direction points down";
    EXPECT_EQ(b.frReach[0], 2.0f);
    EXPECT_EQ(b.frReach[1], 40.0f);
    EXPECT_EQ(b.frSpheres[1][3], 8.0f);
    EXPECT_EQ(b.frSpheres[2][3], 0.0f);

    const ForestRtBlock overhead = makeForestRtBlock(1024, {}, {}, {0, 1, 0}, {}, 0);
    EXPECT_EQ(overhead.frSun[2], 1e6f) << "a sun straight above or below";
    EXPECT_EQ(overhead.frSun[3], 0.0f);

    const std::vector<std::array<float, 4>> many(17, {1, 1, 1, 1});
    const ForestRtBlock crowded = makeForestRtBlock(1024, {}, {}, {0, -1, 1}, many, 10);
    EXPECT_EQ(crowded.frReach[0], 0.0f) << "more than 16 spheres: every tree is near";
    EXPECT_EQ(crowded.frSpheres[0][3], 0.0f);
}

} // namespace
} // namespace qv
