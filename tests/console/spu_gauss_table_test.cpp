#include <gtest/gtest.h>

#include "console/spu_tables.h"

namespace {

using qv::spuGaussTable;

TEST(SpuGaussTableTest, HoldsThePublishedTellingValues)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(spuGaussTable[i], -1) << i;
    for (int i = 16; i <= 22; ++i)
        EXPECT_EQ(spuGaussTable[i], 0) << i;
    EXPECT_EQ(spuGaussTable[256], 4871);
    EXPECT_EQ(spuGaussTable[511], 22963);
    for (int i = 1; i < 512; ++i)
        EXPECT_LE(spuGaussTable[i - 1], spuGaussTable[i]) << i;
}

TEST(SpuGaussTableTest, FourWeightsOfEveryPositionSumToUnity)
{
    for (int i = 0; i < 256; ++i) {
        const int sum = spuGaussTable[255 - i] + spuGaussTable[511 - i] + spuGaussTable[256 + i] + spuGaussTable[i];
        EXPECT_GE(sum, 32639) << i;
        EXPECT_LE(sum, 32641) << i;
    }
}

} // namespace
