#pragma once

// The fitted sun sprite packed into the float table the sun's shaders sample: one row of 48
// colour levels, then, when its outline is drawn, one row of 48 outline samples per angle.

#include "render/shaders/float4.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv {

struct SpriteProfile;

struct SunSpriteFit {
    static constexpr int levelCount = 48;
    static constexpr int maxOutlines = 15;
    static constexpr int angles = 64;

    std::array<Float4, levelCount> levels{}; // rgb and alpha
    std::array<float, levelCount> weights{};
    float radius = 0.0f;
    bool outlines = false;
    uint8_t outlineCount = 0; // at most maxOutlines
    std::array<float, maxOutlines> outlinePositions{};
    std::array<std::array<float, angles>, maxOutlines> outlineValues{};
};

// A fitted sprite profile as the table's fit: its rings' colours and coverage as the levels,
// weighted by their coverage, the rings' scale as the radius, and its outlines (each one's
// mean radius as its position, its radius in each direction as its values).
SunSpriteFit sunSpriteFitOf(const SpriteProfile& profile);

// Fills rows with 48 entries a row and returns the row count: 1, or 65 with the outline.
// scaled: the colour levels are weighted and the outline is left out.
size_t packSunSpriteTable(const SunSpriteFit& fit, bool scaled, std::vector<Float4>& rows);

} // namespace qv
