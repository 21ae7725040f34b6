#include "platform/surface.h"

#include "platform/window.h"

#include <gtest/gtest.h>

namespace qv::plat {
namespace {

TEST(SurfaceTest, FillCopyAndRectanglesStayInside)
{
    Surface s(4, 3);
    s.fill(0xFF102030u);
    EXPECT_EQ(s.pixel(3, 2), 0xFF102030u);
    s.fillRect({-5, 1, 2, 99}, 0xFFFFFFFFu);
    EXPECT_EQ(s.pixel(0, 1), 0xFFFFFFFFu);
    EXPECT_EQ(s.pixel(1, 2), 0xFFFFFFFFu);
    EXPECT_EQ(s.pixel(2, 1), 0xFF102030u);
    EXPECT_EQ(s.pixel(0, 0), 0xFF102030u);

    Surface small(2, 2);
    small.fill(0xFF0000FFu);
    s.copy(small, 3, -1); // only its bottom-left pixel lands
    EXPECT_EQ(s.pixel(3, 0), 0xFF0000FFu);
    EXPECT_EQ(s.pixel(2, 0), 0xFF102030u);
    EXPECT_EQ(s.pixel(3, 1), 0xFF102030u);

    s.release();
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(s.width(), 0);
}

TEST(SurfaceTest, StretchKeepsFlatColoursAndAveragesWhenShrinking)
{
    Surface flat(50, 30);
    flat.fill(0xFF336699u);
    for (auto [w, h] : {std::pair{17, 11}, std::pair{120, 77}, std::pair{1, 1}}) {
        Surface out(w, h);
        out.stretch(flat);
        EXPECT_EQ(out.pixel(0, 0), 0xFF336699u);
        EXPECT_EQ(out.pixel(w - 1, h - 1), 0xFF336699u);
    }

    // Alternate black and white columns shrink to an even grey.
    Surface stripes(64, 4);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 64; ++x)
            stripes.row(y)[x] = x % 2 ? 0xFFFFFFFFu : 0xFF000000u;
    Surface half(8, 2);
    half.stretch(stripes);
    for (int32_t x = 1; x < 7; ++x) {
        const uint32_t blue = half.pixel(x, 1) & 0xFF;
        EXPECT_NEAR(int(blue), 128, 3) << x;
        EXPECT_EQ(half.pixel(x, 1) >> 24, 0xFFu);
    }
}

TEST(SurfaceTest, BlendLaysColourByCoverage)
{
    Surface s(3, 1);
    s.fill(0xFF000000u);
    const uint8_t mask[3] = {0, 128, 255};
    s.blend(mask, 3, 1, 3, 0, 0, 0x00C8C8C8u);
    EXPECT_EQ(s.pixel(0, 0), 0xFF000000u);
    EXPECT_EQ(s.pixel(1, 0) & 0xFF, 100u);
    EXPECT_EQ(s.pixel(2, 0), 0xFFC8C8C8u);
    s.blend(mask, 3, 1, 3, 2, 0, 0x00FFFFFFu); // clipped past the right edge
    EXPECT_EQ(s.pixel(2, 0), 0xFFC8C8C8u);
}

} // namespace
} // namespace qv::plat
