#pragma once

// The two parameter records of the ground's water: its shore and shelves, and the shoal's
// colours and turbidity that the water's shading reads.

#include <array>
#include <cstddef>
#include <cstdint>

namespace qv {

struct WaterShoreParams {
    bool enabled = true;
    int32_t nodesPerCell = 8;
    float deep = 45.0f; // metres
    float shelfRock = 140.0f;
    float shelfSand = 900.0f;
    float cliffSlope = 0.12f;
    float builtShare = 0.34f;
    bool builtKinds = false;
    float slopeSpan = 120.0f;
    float sandReach = 400.0f;
    float shoal = 0.35f;
    float shoalScale = 700.0f;
    float shelter = 900.0f;
    float fullFetch = 12000.0f;
    float levelTolerance = 3.0f;
    uint32_t seed = 1587879397u;
    float shoreScale = 4000.0f;

    bool operator==(const WaterShoreParams&) const = default;
};

struct WaterShoalParams {
    static constexpr size_t turbidityIndex = 12;
    std::array<float, 21> values{0.45f, 0.075f, 0.016f, 0.0006f, 0.0013f, 0.0028f, 0.62f,
                                 0.34f, 0.46f,  0.011f, 0.015f,  0.0105f, 0.0f,    0.78f,
                                 0.72f, 0.58f,  0.11f,  0.12f,   0.1f,    0.015f,  1.25f};
    float& turbidity() { return values[turbidityIndex]; }
    float turbidity() const { return values[turbidityIndex]; }

    bool operator==(const WaterShoalParams&) const = default;
};

} // namespace qv
