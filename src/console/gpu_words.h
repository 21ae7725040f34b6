#pragma once

#include <cstdint>

namespace qv {

// GP0 coordinates are 11-bit two's complement values.
inline int32_t signExtend11(uint32_t bits)
{
    return int32_t(bits << 21) >> 21;
}

} // namespace qv
