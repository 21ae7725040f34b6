#include "world/ground/coverage_sum.h"

#include <gtest/gtest.h>

#include <random>

namespace qv {
namespace {

TEST(CoverageSumTest, EveryRectangleCountsWhatABruteForceCountFinds)
{
    const uint32_t width = 7, height = 5;
    std::vector<uint8_t> grid(width * height);
    std::mt19937 random(11);
    for (auto& cell : grid)
        cell = random() % 3 == 0;
    CoverageSum sum;
    sum.build(width, height, [&](size_t cell) { return grid[cell] != 0; });
    ASSERT_EQ(sum.table.size(), size_t(width + 1) * (height + 1));
    for (uint32_t y0 = 0; y0 <= height; ++y0)
        for (uint32_t y1 = y0; y1 <= height + 2; ++y1)
            for (uint32_t x0 = 0; x0 <= width; ++x0)
                for (uint32_t x1 = x0; x1 <= width + 2; ++x1) {
                    uint32_t expected = 0;
                    for (uint32_t y = y0; y < std::min(y1, height); ++y)
                        for (uint32_t x = x0; x < std::min(x1, width); ++x)
                            expected += grid[y * width + x];
                    ASSERT_EQ(sum.count(x0, y0, x1, y1), expected) << x0 << "," << y0 << " " << x1 << "," << y1;
                }
    sum.clear();
    EXPECT_EQ(sum.width, 0u);
    EXPECT_EQ(sum.count(0, 0, 9, 9), 0u);
}

} // namespace
} // namespace qv
