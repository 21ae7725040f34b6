#pragma once

#include <cstdint>

namespace qv {

// How the forest breaks into stands of varying density.
struct ForestDensity {
    float variation = 0.7f;
    float scale = 650.0f; // metres
    float edge = 0.25f;
    int32_t seed = 137;

    bool operator==(const ForestDensity&) const = default;
};

} // namespace qv
