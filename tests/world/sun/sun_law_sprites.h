#pragma once
// What the sun tests compare: a primitive's four screen corners and a 3 x 3 matrix, flat.
#include "world/sun/recorded_sun.h"

#include <array>
#include <cstdint>

namespace qv::test {

using SunQuad = std::array<int, 8>; // x0 y0 x1 y1 x2 y2 x3 y3

inline SunQuad quadOf(const SunPrim& p)
{
    return {p.x[0], p.y[0], p.x[1], p.y[1], p.x[2], p.y[2], p.x[3], p.y[3]};
}

inline std::array<int16_t, 9> flatMatrix(const int16_t m[3][3])
{
    std::array<int16_t, 9> flat;
    for (int i = 0; i < 9; ++i)
        flat[i] = m[i / 3][i % 3];
    return flat;
}

} // namespace qv::test
