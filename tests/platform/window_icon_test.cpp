#include "platform/window_icon.h"

#include <gtest/gtest.h>

namespace qv::plat {
namespace {

TEST(WindowIconTest, AQOnADiscWithTransparentCorners)
{
    const Surface icon = windowIcon();
    ASSERT_EQ(icon.width(), 32);
    ASSERT_EQ(icon.height(), 32);
    for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}})
        EXPECT_EQ(icon.pixel(x, y) >> 24, 0u) << x << "," << y;
    const uint32_t disc = icon.pixel(16, 16);
    EXPECT_EQ(disc >> 24, 0xFFu);
    const uint32_t ring = icon.pixel(25, 16);
    EXPECT_EQ(ring >> 24, 0xFFu);
    EXPECT_NE(ring, disc);
    EXPECT_EQ(icon.pixel(16, 25), ring);
    // The tail reaches out of the ring towards the lower right only.
    EXPECT_EQ(icon.pixel(25, 25), ring);
    EXPECT_EQ(icon.pixel(6, 6), disc);
}

} // namespace
} // namespace qv::plat
