#pragma once

#include <cstdint>

namespace qv {

// The reciprocal table of the perspective divide: 257 entries, built once.
const uint8_t* gteReciprocalTable();

// H / SZ3 as the engine's divider makes it, at most 0x1FFFF; overflow is set (and
// 0x1FFFF given) when SZ3 is 0 or H is not below twice SZ3.
uint32_t gteDivide(uint32_t h, uint32_t sz3, bool& overflow);

} // namespace qv
