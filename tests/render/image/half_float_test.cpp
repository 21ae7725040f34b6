#include "render/image/half_float.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace qv {
namespace {

TEST(HalfFloatTest, HalvesReadExactlyAndInfinitiesReadZero)
{
    struct Case {
        uint16_t half;
        float value;
    };
    const Case cases[] = {
        {0x3C00, 1.0f},
        {0xC000, -2.0f},
        {0x0001, std::ldexp(1.0f, -24)},
        {0x03FF, 1023.0f * std::ldexp(1.0f, -24)},
        {0x7BFF, 65504.0f},
        {0x7C00, 0.0f},
        {0xFC00, 0.0f},
        {0x7E00, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(halfToFloat(c.half), c.value) << std::hex << c.half;
        if (c.value == 0.0f) {
            EXPECT_FALSE(std::signbit(halfToFloat(c.half))) << std::hex << c.half;
        }
    }
    EXPECT_EQ(halfToFloat(0x8000), 0.0f);
    EXPECT_TRUE(std::signbit(halfToFloat(0x8000)));
}

// The exact form keeps what a motion dump must carry into its file: NaNs, infinities, signs
// and subnormals.
TEST(HalfFloatTest, TheExactFormKeepsEveryHalfAsItIs)
{
    const auto asFloat = [](uint32_t bits) {
        float f = 0;
        std::memcpy(&f, &bits, 4);
        return f;
    };
    struct Case {
        uint16_t half;
        uint32_t bits;
    };
    const Case cases[] = {
        {0x3C00, 0x3F800000u}, {0xC000, 0xC0000000u}, {0x7BFF, 0x477FE000u}, {0x7C00, 0x7F800000u},
        {0xFC00, 0xFF800000u}, {0x7E00, 0x7FC00000u}, {0x8000, 0x80000000u}, {0x0000, 0x00000000u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(halfToFloatBits(c.half), c.bits) << std::hex << c.half;
    EXPECT_EQ(asFloat(halfToFloatBits(0x0001)), std::ldexp(1.0f, -24));
    EXPECT_EQ(asFloat(halfToFloatBits(0x83FF)), -1023.0f * std::ldexp(1.0f, -24));
    EXPECT_TRUE(std::isnan(asFloat(halfToFloatBits(0x7E00))));
}

} // namespace
} // namespace qv
