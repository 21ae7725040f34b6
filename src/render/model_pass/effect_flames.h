#pragma once

// The flames of the frame's effects: each a cone at a smoking emitter's exit, and the records
// the flame programs read them from, placed from the eye.

#include <array>
#include <span>
#include <vector>

namespace qv {

// A flame of the frame's effects, 64 bytes: its base in world units, its axis (up unless
// given: the world's y points down), radius and length, its colour and intensity.
struct EffectFlame {
    double position[3] = {};
    float axis[3] = {0, -1, 0};
    float radius = 0.0f;
    float length = 0.0f;
    float colour[3] = {};
    float intensity = 0.0f;
    float spare = 0.0f;
};
static_assert(sizeof(EffectFlame) == 64, "a flame record is 64 bytes");

// One flame as the flame programs read it, three rows: its base from the eye and its radius,
// its axis and length, its colour and intensity.
using FlameRecord = std::array<std::array<float, 4>, 3>;

// The records of the flames that burn (an intensity and a length above 0), their bases from
// the eye, in place of what out held.
void flameRecords(std::span<const EffectFlame> flames, const std::array<double, 3>& eye, std::vector<FlameRecord>& out);

} // namespace qv
