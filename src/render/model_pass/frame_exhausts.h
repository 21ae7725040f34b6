#pragma once
// The frame's exhausts: each exhaust jet of the frame's placed models carried from its
// model into the world, seen from the view's origin, and made into the exhaust programs'
// block with the frame's focal length and clock.

#include "render/model_pass/exhaust_placement.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv {

// One exhaust jet of a placed model this frame: its exit and axis in model units and the
// nozzle's state, handed unchanged to the exhaust block.
struct PlacedExhaust {
    std::array<float, 3> exit{};
    std::array<float, 3> axis{};
    ExhaustNozzleState state;
};

// A placed model's exhausts at its place: its index among the frame's placed models, its
// position in the world, its axes (column after column) and world units a model unit.
struct ExhaustModel {
    size_t model = 0;
    std::array<double, 3> position{};
    std::array<float, 9> basis{1, 0, 0, 0, 1, 0, 0, 0, 1};
    float scale = 1.0f;
    std::vector<PlacedExhaust> exhausts;
};

// Fills out with one block a kept exhaust of the models among the first modelCount placed
// models, places from origin; pixelScale is the focal length in pixels. An exhaust whose
// axis or cross directions vanish is skipped.
void frameExhausts(const std::vector<ExhaustModel>& models, size_t modelCount, const std::array<double, 3>& origin,
                   float pixelScale, double seconds, std::vector<ModelExhaustBlock>& out);

} // namespace qv
