#pragma once

#include <cstdint>

namespace qv {

// A binary16 value as a float; infinities and not-a-numbers read as +0, as a picture's
// channel should never carry them into a file.
float halfToFloat(uint16_t half);

// The binary16 value's bits as the float that holds it exactly: infinities and not-a-numbers
// kept (the fraction moved up), subnormals normalised.
uint32_t halfToFloatBits(uint16_t half);

} // namespace qv
