#include "world/grid/distance_field.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace qv {
namespace {

TEST(DistanceFieldTest, MatchesTheNearestSetCellOnRandomMasksAtEveryThreadCount)
{
    std::mt19937 random(17);
    const struct {
        uint32_t width, height;
        double share;
    } grids[] = {{23, 9, 0.02}, {1, 40, 0.1}, {40, 1, 0.1}, {64, 37, 0.005}, {7, 7, 0.5}, {31, 29, 0.0}};
    for (const auto& g : grids) {
        std::bernoulli_distribution on(g.share);
        std::vector<uint8_t> mask(size_t(g.width) * g.height);
        for (uint8_t& m : mask)
            m = on(random) ? uint8_t(1 + random() % 255) : 0;
        std::vector<float> first;
        distanceField(mask, g.width, g.height, first, 1);
        for (unsigned threads : {8u, 64u}) {
            std::vector<float> distances;
            distanceField(mask, g.width, g.height, distances, threads);
            EXPECT_EQ(distances, first) << g.width << "x" << g.height << " on " << threads;
        }
        for (uint32_t y = 0; y < g.height; ++y)
            for (uint32_t x = 0; x < g.width; ++x) {
                double nearest = 1e30;
                for (uint32_t sy = 0; sy < g.height; ++sy)
                    for (uint32_t sx = 0; sx < g.width; ++sx)
                        if (mask[size_t(sy) * g.width + sx])
                            nearest = std::min(nearest, std::hypot(double(x) - sx, double(y) - sy));
                const float d = first[size_t(y) * g.width + x];
                if (nearest > 1e29)
                    EXPECT_GT(d, 1e9f);
                else
                    EXPECT_NEAR(d, nearest, 1e-4) << x << "," << y;
            }
    }
}

TEST(DistanceFieldTest, ASingleCellAndShortGrids)
{
    std::vector<uint8_t> mask(25, 0);
    mask[0] = 1;
    std::vector<float> distances;
    distanceField(mask, 5, 5, distances);
    EXPECT_FLOAT_EQ(distances[4 * 5 + 3], 5);
    // A grid shorter than its size says is left as it is.
    std::vector<float> grid = {1, 2, 3};
    distanceTransformPass(grid, 2, 2, 0);
    EXPECT_EQ(grid, (std::vector<float>{1, 2, 3}));
}

} // namespace
} // namespace qv
