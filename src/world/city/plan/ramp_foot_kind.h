#pragma once

// What became of one of the title's ramp feet while the streets were laid: still open, left
// unlinked, given up, linked to a street, or met by another foot.

#include <cstdint>

namespace qv {

inline constexpr uint8_t kFootOpen = 0;
inline constexpr uint8_t kFootLeft = 3;
inline constexpr uint8_t kFootGivenUp = 4;
inline constexpr uint8_t kFootLinked = 5;
inline constexpr uint8_t kFootMet = 6;

} // namespace qv
