#pragma once

// Loading a private geometry unit for the title's sun routines.

#include "cpu/gte.h"

#include <cstdint>

namespace qv {

inline void loadSunRotation(Gte& gte, const int16_t rt[3][3])
{
    const int16_t* m = &rt[0][0];
    for (uint32_t r = 0; r < 4; ++r)
        gte.writeControl(r, Gte::packScreenXY(m[2 * r], m[2 * r + 1]));
    gte.writeControl(4, uint32_t(int32_t(m[8])));
}

inline void loadSunTranslation(Gte& gte, const int32_t tr[3])
{
    for (uint32_t i = 0; i < 3; ++i)
        gte.writeControl(5 + i, uint32_t(tr[i]));
}

// Into vector register n (0 to 2).
inline void loadSunVector(Gte& gte, uint32_t n, const int16_t vector[3])
{
    gte.writeData(2 * n, Gte::packScreenXY(vector[0], vector[1]));
    gte.writeData(2 * n + 1, uint32_t(int32_t(vector[2])));
}

} // namespace qv
