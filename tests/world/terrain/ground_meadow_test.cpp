#include "world/terrain/ground_meadow.h"
#include "world/terrain/periodic_noise.h"
#include "world/terrain/value_noise.h"

#include <gtest/gtest.h>

#include <array>

namespace qv {
namespace {

// The meadow's colour worked out step by step: a base green moved toward four tints by its
// noises, then toned.
std::array<float, 4> colourByTheSteps(float x, float z)
{
    std::array<float, 3> c = {0.28f, 0.31f, 0.17f};
    const auto lerp = [&](std::array<float, 3> target, float w) {
        for (int k = 0; k < 3; ++k)
            c[size_t(k)] += (target[size_t(k)] - c[size_t(k)]) * w;
    };
    const float a = warpedNoise(x / 200, z / 200, 453328);
    lerp({0.38f, 0.36f, 0.23f}, smoothstep(0, 0.3f, a) * 0.85f);
    lerp({0.23f, 0.28f, 0.14f}, 1 - smoothstep(-0.4f, -0.12f, a));
    lerp({0.46f, 0.42f, 0.29f}, smoothstep(0.22f, 0.45f, warpedNoise(x / 110, z / 110, 358960)) * 0.75f);
    const float g = warpedNoise(x / 38, z / 38, 61920);
    lerp({0.23f, 0.28f, 0.14f}, smoothstep(0.05f, 0.3f, -g) * 0.4f);
    lerp({0.38f, 0.36f, 0.23f}, smoothstep(0.1f, 0.35f, g) * 0.28f);
    const float t = valueNoise(x / 10, z / 10, 27154) * 0.6f + valueNoise(x / 18, z / 18, 27153);
    const float k = t * 0.16f + 1;
    return {c[0] * (t * 0.05f + 1) * k, c[1] * k, c[2] * (1 - t * 0.04f) * k, t};
}

TEST(GroundMeadowTest, TheColourFollowsItsSteps)
{
    for (const auto& [x, z] : {std::pair{0.0f, 0.0f}, std::pair{123.5f, -77.25f}, std::pair{-4000.0f, 2500.0f},
                               std::pair{812.0f, 9031.0f}}) {
        float colour[3] = {}, tone = 0;
        meadowColourAt(x, z, colour, tone);
        const std::array<float, 4> expected = colourByTheSteps(x, z);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(colour[k], expected[size_t(k)], 1e-5f) << x << ", " << z;
        EXPECT_EQ(tone, expected[3]);
        float again[3] = {}, toneAgain = 0;
        meadowColourAt(x, z, again, toneAgain);
        EXPECT_EQ(again[0], colour[0]);
        EXPECT_EQ(again[2], colour[2]);
    }
}

} // namespace
} // namespace qv
