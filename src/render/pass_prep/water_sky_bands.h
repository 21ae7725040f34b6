#pragma once
// The sky the model programs' water reflects, as bands of the sky's layers seen from the eye:
// the sky's colour and up to eight bands, each an angle above the horizon with the colours
// below and above it, written into the frame's water vectors.

#include "render/pass_prep/water_constants.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace qv {

// One layer of the stage's sky: its altitude, and either a scale (its angle seen from the
// eye is atan2(altitude - eye, scale)) or a thickness (asin((altitude - eye) / thickness),
// 90 degrees up or down once the eye is that far from it); its colours as bytes.
struct WaterSkyLayer {
    float altitude = 0.0f;
    float scale = 0.0f;
    float thickness = 0.0f;
    std::array<int32_t, 3> first{};
    std::array<int32_t, 3> second{}; // its upper colour when it has a gradient
    bool gradient = false;
};

// Where the sky sits among the water vectors: its colour in yzw of vector 5 (x is the
// camera's depth below the water), then from vector 6 two vectors a band: its lower colour
// (0..1) with its angle in degrees, and its upper colour; the first band's upper w holds
// the band count (0, the vectors left clear, without bands).
constexpr size_t kWaterSkyVector = 5;
constexpr size_t kWaterBandVector = 6;
constexpr size_t kWaterSkyBands = 8;

// Writes the sky's colour and the bands of the first layers that give an angle, at most
// eight; each band's angle is no higher than the band's before it (the first no higher than
// 90). Returns the band count.
uint32_t waterSkyBands(std::span<const WaterSkyLayer> layers, const std::array<uint8_t, 3>& skyColour, float eyeHeight,
                       ModelWaterBlock& water);

} // namespace qv
