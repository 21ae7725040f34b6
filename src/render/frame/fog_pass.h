#pragma once

// The constant block a world draw reads (the shaders' Batch block, register b1): thirteen
// four-float vectors in the shaders' order, with the two marks the fog puts on the pass.

#include <array>

namespace qv {

struct BatchConstants {
    std::array<float, 4> mode{};
    std::array<float, 4> texA{};
    std::array<float, 4> texB{};
    std::array<float, 4> texC{};
    std::array<float, 4> depthA{};
    std::array<float, 4> misc{};
    std::array<float, 4> fogA{};
    std::array<float, 4> fogB{};
    std::array<float, 4> texD{};
    std::array<float, 4> fbMap{};
    std::array<float, 4> texE{};
    std::array<float, 4> texF{};
    std::array<float, 4> texG{};
};
static_assert(sizeof(BatchConstants) == 208, "the shaders' Batch block is 208 bytes");

struct FogPass {
    BatchConstants batch;
    // The fog is composited over the picture behind it (the colour pass blends).
    bool fogOn = false;
    // That composite wants a depth prepass.
    bool fogDepth = false;
};

} // namespace qv
