#include "render/pictures/mip_halving.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using Texel = std::array<uint8_t, 4>;

Texel halveFour(const std::vector<Texel>& four, MipFilter filter)
{
    std::vector<uint8_t> px;
    for (const Texel& t : four)
        px.insert(px.end(), t.begin(), t.end());
    uint32_t w = 0, h = 0;
    const auto out = halveMipLevel(px, 2, 2, filter, w, h);
    EXPECT_EQ(w, 1u);
    EXPECT_EQ(h, 1u);
    return {out[0], out[1], out[2], out[3]};
}

TEST(MipHalvingTest, FiltersCombineFourTexels)
{
    struct Case {
        const char* name;
        MipFilter filter;
        std::vector<Texel> four;
        Texel expected;
    };
    const Case cases[] = {
        // Half black and half white is half the light: 188 in sRGB, alpha stays plain.
        {"colour in linear light",
         MipFilter::Colour,
         {{0, 0, 0, 0}, {255, 255, 255, 255}, {0, 0, 0, 0}, {255, 255, 255, 255}},
         {188, 188, 188, 128}},
        {"colour of one value",
         MipFilter::Colour,
         {{90, 90, 90, 9}, {90, 90, 90, 9}, {90, 90, 90, 9}, {90, 90, 90, 9}},
         {90, 90, 90, 9}},
        {"data rounds", MipFilter::Data, {{0, 1, 2, 255}, {0, 1, 2, 255}, {1, 1, 3, 0}, {1, 2, 3, 0}}, {1, 1, 3, 128}},
        {"normals that cancel",
         MipFilter::Normal,
         {{255, 0, 255, 7}, {0, 255, 0, 7}, {255, 255, 0, 7}, {0, 0, 255, 7}},
         {128, 128, 255, 255}},
        {"normals renormalised",
         MipFilter::Normal,
         {{255, 128, 128, 0}, {255, 128, 128, 0}, {128, 128, 255, 0}, {128, 128, 255, 0}},
         {218, 128, 218, 255}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(halveFour(c.four, c.filter), c.expected) << c.name;
}

TEST(MipHalvingTest, OddLastColumnAndRowAreNotRead)
{
    std::vector<uint8_t> px(5 * 3 * 4, 10);
    for (uint32_t y = 0; y < 3; ++y)
        for (int c = 0; c < 4; ++c)
            px[(y * 5 + 4) * 4 + c] = 250;
    for (uint32_t x = 0; x < 5; ++x)
        for (int c = 0; c < 4; ++c)
            px[(2 * 5 + x) * 4 + c] = 250;
    uint32_t w = 0, h = 0;
    const auto out = halveMipLevel(px, 5, 3, MipFilter::Data, w, h);
    EXPECT_EQ(w, 2u);
    EXPECT_EQ(h, 1u);
    EXPECT_EQ(out, std::vector<uint8_t>(8, 10));

    const std::vector<uint8_t> one = {1, 2, 3, 4};
    EXPECT_EQ(halveMipLevel(one, 1, 1, MipFilter::Colour, w, h), one);
    EXPECT_EQ(w, 1u);
    EXPECT_EQ(h, 1u);
    // A single column keeps being read.
    const std::vector<uint8_t> column = {0, 0, 0, 0, 100, 100, 100, 100};
    EXPECT_EQ(halveMipLevel(column, 1, 2, MipFilter::Data, w, h), (std::vector<uint8_t>{50, 50, 50, 50}));
}

TEST(MipHalvingTest, FilterBytesMapZeroAndTwoAndAllElseToData)
{
    EXPECT_EQ(mipFilterFromByte(0), MipFilter::Colour);
    EXPECT_EQ(mipFilterFromByte(1), MipFilter::Data);
    EXPECT_EQ(mipFilterFromByte(2), MipFilter::Normal);
    EXPECT_EQ(mipFilterFromByte(9), MipFilter::Data);
}

} // namespace
} // namespace qv
