#include "render/image/half_float.h"

#include <bit>

namespace qv {

float halfToFloat(uint16_t half)
{
    if (((half >> 10) & 0x1F) == 31)
        return 0.0f;
    return std::bit_cast<float>(halfToFloatBits(half));
}

uint32_t halfToFloatBits(uint16_t half)
{
    const uint32_t sign = uint32_t(half & 0x8000) << 16;
    uint32_t exponent = (half >> 10) & 0x1F;
    uint32_t fraction = half & 0x3FF;
    if (exponent == 31)
        return sign | 0x7F800000u | fraction << 13;
    if (exponent == 0) {
        if (fraction == 0)
            return sign;
        // Shifted up until the leading one stands at bit 10, the exponent lowered each time.
        exponent = 113;
        while ((fraction & 0x400) == 0) {
            fraction <<= 1;
            --exponent;
        }
        return sign | exponent << 23 | (fraction & 0x3FF) << 13;
    }
    return sign | (exponent + 112) << 23 | fraction << 13;
}

} // namespace qv
