#include "world/terrain/byte_grid.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// The texel column or row under a scaled coordinate, held to 0 .. size - 1; the clamp is
// made in floating point first, so a coordinate past the 32-bit range reads the edge.
int32_t texelIndex(float scaled, int32_t size)
{
    const float index = std::clamp(std::floor(scaled), 0.0f, float(size - 1));
    return int32_t(index);
}

} // namespace

float sampleByteGrid(const std::vector<uint8_t>& bytes, uint32_t c, int32_t w, int32_t h, float x, float z)
{
    if (bytes.empty() || c == 0 || w < 1 || h < 1 || bytes.size() != uint64_t(w) * uint64_t(h))
        return -1.0f;
    const float sx = float(c) * x;
    const float sz = float(c) * z;
    if (std::isnan(sx) || std::isnan(sz))
        return -1.0f;
    const int32_t i = texelIndex(sx, w);
    const int32_t j = texelIndex(sz, h);
    return float(bytes[size_t(j) * size_t(w) + size_t(i)]) / 255.0f;
}

} // namespace qv
