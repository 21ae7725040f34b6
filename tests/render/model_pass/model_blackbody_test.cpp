#include "render/model_pass/model_blackbody.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace qv::test {
namespace {

// The shaders' lookup of the table, as the model programs read it.
std::array<float, 3> lookUp(const ModelBlackbody& b, float kelvin)
{
    if (kelvin < 0.999f * b.mbRange[0])
        return {0, 0, 0};
    const float u = std::clamp((kelvin - b.mbRange[0]) / std::max(b.mbRange[1] - b.mbRange[0], 1.0f), 0.0f, 1.0f) *
                    float(ModelBlackbody::entries - 1);
    const size_t i = std::min(size_t(u), size_t(ModelBlackbody::entries - 2));
    const float f = u - float(i);
    std::array<float, 3> out{};
    for (size_t c = 0; c < 3; ++c) {
        const Float4& lo = b.mbEntry[i];
        const Float4& hi = b.mbEntry[i + 1];
        const float e = lo[3] + (hi[3] - lo[3]) * f;
        out[c] = (lo[c] + (hi[c] - lo[c]) * f) * std::exp2(e);
    }
    return out;
}

TEST(ModelBlackbodyTest, TheTableRunsFrom500To3500KelvinAtUnitLuminance)
{
    ModelBlackbody block;
    fillBlackbodyTable(block);
    EXPECT_EQ(block.mbRange[0], 500.0f);
    EXPECT_EQ(block.mbRange[1], 3500.0f);
    float lastExponent = -1e9f;
    for (const Float4& e : block.mbEntry) {
        const float luminance = 0.2126f * e[0] + 0.7152f * e[1] + 0.0722f * e[2];
        if (luminance > 0.0f) {
            EXPECT_NEAR(luminance, 1.0f, 1e-5f);
        }
        EXPECT_GT(e[3], lastExponent); // hotter is brighter
        lastExponent = e[3];
    }
    // Below 1000 K darker than a body at 1000 K, above it brighter; warm colours redden.
    EXPECT_LT(block.mbEntry[0][3], 0.0f);
    EXPECT_GT(block.mbEntry[63][3], 0.0f);
    EXPECT_GT(block.mbEntry[63][0], block.mbEntry[63][2]);

    const std::array<float, 3> black = {0, 0, 0};
    EXPECT_EQ(lookUp(block, 499.0f), black);
    const std::array<float, 3> hottest = lookUp(block, 3500.0f);
    EXPECT_EQ(lookUp(block, 10000.0f), hottest);
    EXPECT_NEAR(hottest[0], block.mbEntry[63][0] * std::exp2(block.mbEntry[63][3]), 1e-3f);
}

} // namespace
} // namespace qv::test
