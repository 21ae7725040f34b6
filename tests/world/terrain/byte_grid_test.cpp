#include "world/terrain/byte_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qv {
namespace {

TEST(ByteGridTest, PointsReadTheTexelUnderThemHeldToTheGrid)
{
    // Four by three texels, two a unit; texel (i, j) holds 10 j + i.
    std::vector<uint8_t> grid(12);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i)
            grid[size_t(j * 4 + i)] = uint8_t(10 * j + i);
    struct Case {
        float x, z;
        int texel; // 10 j + i
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {1.3f, 0.2f, 2}, {-0.1f, 0.2f, 0}, {10.0f, 0.2f, 3}, {0.2f, 1.5f, 20}, {inf, -inf, 3}, {3e9f, 3e9f, 23},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sampleByteGrid(grid, 2, 4, 3, c.x, c.z), float(c.texel) / 255.0f) << c.x << "," << c.z;

    EXPECT_EQ(sampleByteGrid({255}, 1, 1, 1, 0, 0), 1.0f);
    EXPECT_EQ(sampleByteGrid({0}, 1, 1, 1, 0, 0), 0.0f);
}

TEST(ByteGridTest, NoGridReadsMinusOne)
{
    const std::vector<uint8_t> grid(12, 7);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(sampleByteGrid({}, 2, 4, 3, 1, 1), -1.0f);
    EXPECT_EQ(sampleByteGrid(grid, 0, 4, 3, 1, 1), -1.0f);
    EXPECT_EQ(sampleByteGrid(grid, 2, 4, 4, 1, 1), -1.0f) << "bytes that do not hold W x H";
    EXPECT_EQ(sampleByteGrid(grid, 2, 0, 3, 1, 1), -1.0f);
    EXPECT_EQ(sampleByteGrid(grid, 2, -4, -3, 1, 1), -1.0f);
    EXPECT_EQ(sampleByteGrid(grid, 2, 4, 3, nan, 1), -1.0f);
    EXPECT_EQ(sampleByteGrid(grid, 2, 4, 3, 1, nan), -1.0f);
}

} // namespace
} // namespace qv
