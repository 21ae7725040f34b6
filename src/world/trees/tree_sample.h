#pragma once

// Bilinear reads of the branches picture, shared by the impostor bake and the lighting's rays.

#include <cstdint>
#include <vector>

namespace qv {

struct TreeTexel {
    float red = 0, green = 0, blue = 0, alpha = 0; // 0 ... 1
};

// The picture at (u, v), read at (u x side - 0.5, v x side - 0.5) between its four nearest
// texels, clamped to the picture.
TreeTexel sampleBranches(const std::vector<uint32_t>& texels, uint32_t side, float u, float v);

} // namespace qv
