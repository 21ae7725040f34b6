#pragma once

#include <cstdint>

namespace qv {

// A binary16 value as a float; infinities and not-a-numbers read as +0, as a picture's
// channel should never carry them into a file.
float halfToFloat(uint16_t half);

} // namespace qv
