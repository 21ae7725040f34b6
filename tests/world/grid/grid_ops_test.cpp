#include "world/grid/grid_ops.h"

#include <gtest/gtest.h>

#include <random>

namespace qv {
namespace {

TEST(GridOpsTest, BoxBlurMatchesTheMeanOfEveryWindow)
{
    EXPECT_EQ(([] {
                  std::vector<float> one = {7};
                  boxBlur(one, 1, 1, 1);
                  return one;
              }()),
              std::vector<float>{7});
    std::vector<float> row = {0, 0, 9};
    boxBlur(row, 3, 1, 1);
    EXPECT_EQ(row, (std::vector<float>{0, 3, 4.5f}));
    boxBlur(row, 3, 1, 0);
    EXPECT_EQ(row, (std::vector<float>{0, 3, 4.5f}));
    std::mt19937 random(9);
    std::vector<float> grid(13 * 7);
    for (float& v : grid)
        v = float(random() % 100);
    const std::vector<float> before = grid;
    boxBlur(grid, 13, 7, 2);
    // Separable means of shrinking windows: the mean over the clipped square, row means averaged.
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x) {
            double sum = 0;
            int rows = 0;
            for (int j = std::max(0, y - 2); j <= std::min(6, y + 2); ++j, ++rows) {
                double rowSum = 0;
                int n = 0;
                for (int i = std::max(0, x - 2); i <= std::min(12, x + 2); ++i, ++n)
                    rowSum += before[size_t(j * 13 + i)];
                sum += rowSum / n;
            }
            EXPECT_NEAR(grid[size_t(y * 13 + x)], sum / rows, 1e-3) << x << "," << y;
        }
    std::vector<float> flat(25, 4);
    smoothGrid(flat, 5, 5, 0);
    EXPECT_EQ(flat, std::vector<float>(25, 4));
}

TEST(GridOpsTest, RegionsErosionAndBoxes)
{
    std::vector<int32_t> labels;
    EXPECT_EQ(labelRegions(std::vector<uint8_t>(6, 0), 3, 2, labels), 0u);
    EXPECT_EQ(labels, std::vector<int32_t>(6, 0));
    // Corner-touching cells are two regions; labels follow the first cells.
    const std::vector<uint8_t> mask = {1, 0, 0, 1, //
                                       0, 1, 0, 1, //
                                       0, 1, 1, 1};
    EXPECT_EQ(labelRegions(mask, 4, 3, labels), 2u);
    EXPECT_EQ(labels, (std::vector<int32_t>{1, 0, 0, 2, 0, 2, 0, 2, 0, 2, 2, 2}));

    // A 7 x 7 square of on cells in a 9 x 9 grid: radius 1.5 keeps cells 2 or more from off.
    std::vector<uint8_t> square(81, 0);
    for (int y = 1; y < 8; ++y)
        for (int x = 1; x < 8; ++x)
            square[size_t(y * 9 + x)] = 1;
    std::vector<float> scratch;
    erodeMask(square, 9, 9, 1.5f, scratch);
    int kept = 0;
    for (uint8_t m : square)
        kept += m;
    EXPECT_EQ(kept, 25);
    EXPECT_EQ(square[2 * 9 + 2], 1);
    EXPECT_FLOAT_EQ(scratch[2 * 9 + 2], 2);

    CellBox box;
    box.add(2, 3, 5, 4);
    EXPECT_EQ(box, (CellBox{2, 3, 3, 1}));
    box.add(0, 0, 1, 1);
    EXPECT_EQ(box, (CellBox{0, 0, 5, 4}));
    box.add(4, 4, 4, 9);
    EXPECT_EQ(box, (CellBox{0, 0, 5, 4}));
}

} // namespace
} // namespace qv
