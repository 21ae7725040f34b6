#pragma once

#include <cstdint>

namespace qv {

// The sound chip's Gaussian interpolation weights, 512 entries in the chip's order.
extern const int16_t spuGaussTable[512];

} // namespace qv
