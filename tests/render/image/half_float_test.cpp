#include "render/image/half_float.h"

#include <gtest/gtest.h>

#include <cmath>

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

} // namespace
} // namespace qv
