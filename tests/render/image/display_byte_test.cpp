#include "render/image/display_byte.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(DisplayByteTest, CurvePoints)
{
    EXPECT_EQ(toDisplayByte(-1.0f), 0);
    EXPECT_EQ(toDisplayByte(0.0f), 0);
    EXPECT_EQ(toDisplayByte(1.0f), 136);
    EXPECT_EQ(toDisplayByte(4.0f), 255);
    EXPECT_EQ(toDisplayByte(100.0f), 255);
    EXPECT_EQ(toDisplayByte(0.8707f), 128);
    EXPECT_EQ(toDisplayByte(0.8700f), 127);
}

} // namespace
} // namespace qv
