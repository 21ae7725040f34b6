#include "render/image/half_float.h"

#include <cmath>

namespace qv {

float halfToFloat(uint16_t half)
{
    const int exponent = (half >> 10) & 0x1F;
    const int fraction = half & 0x3FF;
    if (exponent == 31)
        return 0.0f;
    const float magnitude = exponent == 0 ? std::ldexp(float(fraction), -24)
                                          : std::ldexp(1.0f + float(fraction) / 1024.0f, exponent - 15);
    return (half & 0x8000) ? -magnitude : magnitude;
}

} // namespace qv
