#include "render/city_design/distance_field.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

TEST(DistanceFieldTest, GivesTheDistanceToTheNearestSetCell)
{
    const uint32_t width = 23, height = 9;
    std::vector<uint8_t> mask(size_t(width) * height, 0);
    const int seeds[][2] = {{0, 0}, {17, 3}, {9, 8}, {22, 8}};
    for (const auto& s : seeds)
        mask[size_t(s[1]) * width + size_t(s[0])] = 1;
    std::vector<float> distances;
    distanceField(mask, width, height, distances);
    ASSERT_EQ(distances.size(), mask.size());
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            double nearest = 1e30;
            for (const auto& s : seeds)
                nearest = std::min(nearest, std::hypot(double(x) - s[0], double(y) - s[1]));
            EXPECT_NEAR(distances[size_t(y) * width + x], nearest, 1e-4) << x << "," << y;
        }
}

TEST(DistanceFieldTest, AnEmptyMaskIsFarFromEverything)
{
    std::vector<float> distances;
    distanceField(std::vector<uint8_t>(12, 0), 4, 3, distances);
    for (float d : distances)
        EXPECT_GT(d, 1e9f);
}

} // namespace
} // namespace qv
