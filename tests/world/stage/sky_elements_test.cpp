#include "world/stage/sky_elements.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace qv {
namespace {

TEST(SkyElementsTest, MediansSharesAndTheEmptyFrame)
{
    std::array<std::vector<float>, kSkyLayerSlots> samples;
    const std::vector<StarRecord> noStars;
    SkyElements out;
    const SkyGlow glow{2.6f, 0.35f, 0.85f, 0.18f, 1.1f};
    EXPECT_FALSE(sortSkyLayers(samples, noStars, glow, 1.0f, 0.6f, out));

    samples[0] = {5.0f, 1.0f, 3.0f, 4.0f, 2.0f};
    samples[3] = {0.25f};
    out.slots[0] = {1, 0.0f, 10.0f, 0.0f, 0.0f};
    out.slots[3] = {2, 1.0f, 1.001f, 0.0f, 0.0f}; // a span of 0.001
    out.slots[5] = {1, 0.0f, 4.0f, 0.0f, 0.0f};   // no samples: median 0
    ASSERT_TRUE(sortSkyLayers(samples, noStars, glow, 2.0f, 0.6f, out));
    EXPECT_EQ(out.slots[0].median, 3.0f);
    EXPECT_FLOAT_EQ(out.slots[0].share, 6.0f); // min(10 - 3, 0.6 x 10)
    EXPECT_EQ(out.slots[3].median, 0.25f);
    EXPECT_EQ(out.slots[3].share, 0.0f);
    EXPECT_FLOAT_EQ(out.slots[5].share, 2.4f);
    EXPECT_EQ(out.slots[1].share, 0.0f);
    EXPECT_GT(out.radialTotal, 0.0f);
    const float total = out.radialTotal;
    ASSERT_TRUE(sortSkyLayers(samples, noStars, glow, 1.0f, 0.0f, out));
    EXPECT_FLOAT_EQ(out.radialTotal * 2.0f, total);
    EXPECT_EQ(out.slots[0].share, 0.0f) << "no layer share asked for";

    // Stars alone make a frame with elements.
    SkyElements starsOnly;
    std::array<std::vector<float>, kSkyLayerSlots> none;
    const std::vector<StarRecord> starry = {{10.0f, 20.0f, 1.0f, 1.0f, 1.0f}};
    ASSERT_TRUE(sortSkyLayers(none, starry, glow, 1.0f, 0.6f, starsOnly));
    EXPECT_EQ(starsOnly.starCount, 1u);
    EXPECT_EQ(starsOnly.stars.size(), 1u);
}

} // namespace
} // namespace qv
