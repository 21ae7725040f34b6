#include "world/terrain/resample_byte_grid.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(ResampleByteGridTest, NearestCellCentres)
{
    std::vector<uint8_t> four(16);
    for (uint8_t i = 0; i < 16; ++i)
        four[i] = i;
    struct Case {
        const char* name;
        std::vector<uint8_t> source;
        uint32_t sw, sh, tw, th;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {"4x4 to 2x2", four, 4, 4, 2, 2, {5, 7, 13, 15}},
        {"2x2 to 4x4", {1, 2, 3, 4}, 2, 2, 4, 4, {1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}},
        {"3x1 to 2x1", {7, 8, 9}, 3, 1, 2, 1, {7, 9}},
        {"same size copies", {1, 2}, 2, 1, 2, 1, {1, 2}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> target = {99};
        resampleByteGrid(c.source, c.sw, c.sh, target, c.tw, c.th);
        EXPECT_EQ(target, c.expected) << c.name;
    }
}

TEST(ResampleByteGridTest, NothingForEmptyOrZeroSizes)
{
    const std::vector<uint8_t> kept = {42};
    for (const auto& [source, sw, tw] :
         {std::tuple{std::vector<uint8_t>{}, 2u, 2u}, std::tuple{std::vector<uint8_t>{1, 2}, 0u, 2u},
          std::tuple{std::vector<uint8_t>{1, 2}, 2u, 0u}}) {
        std::vector<uint8_t> target = kept;
        resampleByteGrid(source, sw, 1, target, tw, 1);
        EXPECT_EQ(target, kept);
    }
    // Resampling a layer into itself.
    std::vector<uint8_t> layer = {1, 2, 3, 4};
    resampleByteGrid(layer, 2, 2, layer, 1, 1);
    EXPECT_EQ(layer, (std::vector<uint8_t>{4}));
}

} // namespace
} // namespace qv
