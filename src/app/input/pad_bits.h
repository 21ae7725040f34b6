#pragma once
// The console pad's button bits, as a PadState's buttons hold them.

#include <cstdint>

namespace qv {

inline constexpr uint16_t padSelect = 0x0001;
inline constexpr uint16_t padL3 = 0x0002;
inline constexpr uint16_t padR3 = 0x0004;
inline constexpr uint16_t padStart = 0x0008;
inline constexpr uint16_t padUp = 0x0010;
inline constexpr uint16_t padRight = 0x0020;
inline constexpr uint16_t padDown = 0x0040;
inline constexpr uint16_t padLeft = 0x0080;
inline constexpr uint16_t padL2 = 0x0100;
inline constexpr uint16_t padR2 = 0x0200;
inline constexpr uint16_t padL1 = 0x0400;
inline constexpr uint16_t padR1 = 0x0800;
inline constexpr uint16_t padTriangle = 0x1000;
inline constexpr uint16_t padCircle = 0x2000;
inline constexpr uint16_t padCross = 0x4000;
inline constexpr uint16_t padSquare = 0x8000;

} // namespace qv
