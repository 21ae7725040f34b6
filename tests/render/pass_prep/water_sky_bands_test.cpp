#include "render/pass_prep/water_sky_bands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace qv {
namespace {

// A band's angle and its two colours, as the water vectors hold them.
struct Band {
    float angle;
    std::array<float, 3> lower, upper;
};

Band bandOf(const ModelWaterBlock& water, size_t k)
{
    const Float4& lower = water[kWaterBandVector + 2 * k];
    const Float4& upper = water[kWaterBandVector + 2 * k + 1];
    return {lower[3], {lower[0], lower[1], lower[2]}, {upper[0], upper[1], upper[2]}};
}

std::array<float, 3> skyOf(const ModelWaterBlock& water)
{
    const Float4& sky = water[kWaterSkyVector];
    return {sky[1], sky[2], sky[3]};
}

float countOf(const ModelWaterBlock& water)
{
    return water[kWaterBandVector + 1][3];
}

TEST(WaterSkyBandsTest, EachLayerThatGivesAnAngleBecomesABandNoHigherThanTheOneBefore)
{
    std::vector<WaterSkyLayer> layers(5);
    // Seen from the eye at 100: a layer by its scale; one by its thickness, within it; one of
    // neither, skipped; one far below its thickness; one above the first band.
    layers[0] = {400.0f, 300.0f, 0.0f, {255, 128, 0}, {0, 0, 255}, true};
    layers[1] = {150.0f, 0.0f, 100.0f, {300, -5, 51}, {1, 2, 3}, false};
    layers[2] = {900.0f, 0.0f, 0.0f, {9, 9, 9}, {9, 9, 9}, false};
    layers[3] = {-50.0f, 0.0f, 100.0f, {0, 0, 0}, {0, 0, 0}, false};
    layers[4] = {10000.0f, 1.0f, 0.0f, {10, 20, 30}, {40, 50, 60}, true};
    ModelWaterBlock water{};
    const uint32_t count = waterSkyBands(layers, {51, 102, 255}, 100.0f, water);
    ASSERT_EQ(count, 4u);
    EXPECT_EQ(skyOf(water), (std::array<float, 3>{51.0f / 255.0f, 102.0f / 255.0f, 1.0f}));
    EXPECT_EQ(countOf(water), 4.0f);

    const Band first = bandOf(water, 0);
    EXPECT_FLOAT_EQ(first.angle, 45.0f);
    EXPECT_EQ(first.lower, (std::array<float, 3>{1.0f, 128.0f / 255.0f, 0.0f}));
    EXPECT_EQ(first.upper, (std::array<float, 3>{0.0f, 0.0f, 1.0f})) << "a gradient's second colour";
    const Band second = bandOf(water, 1);
    EXPECT_FLOAT_EQ(second.angle, 30.0f) << "asin(50 / 100)";
    EXPECT_EQ(second.lower, (std::array<float, 3>{1.0f, 0.0f, 0.2f})) << "clamped to 0..255";
    EXPECT_EQ(second.upper, second.lower) << "without a gradient, the first colour";
    EXPECT_EQ(bandOf(water, 2).angle, -90.0f) << "150 below a layer 100 thick";
    EXPECT_EQ(bandOf(water, 3).angle, -90.0f) << "held to the band before it";
}

TEST(WaterSkyBandsTest, AtMostEightBandsAreWrittenAndTheFirstIsHeldTo90)
{
    // Layers exactly at their thickness above the eye: 90 each; twelve of them.
    const std::vector<WaterSkyLayer> layers(12, WaterSkyLayer{200.0f, 0.0f, 100.0f, {1, 1, 1}, {2, 2, 2}, false});
    ModelWaterBlock water{};
    water[kWaterBandVector + 2 * kWaterSkyBands - 1][3] = 7.0f;
    EXPECT_EQ(waterSkyBands(layers, {0, 0, 0}, 100.0f, water), kWaterSkyBands);
    for (size_t k = 0; k < kWaterSkyBands; ++k)
        EXPECT_EQ(bandOf(water, k).angle, 90.0f) << k;
    EXPECT_EQ(water[kWaterBandVector + 2 * kWaterSkyBands - 1][3], 7.0f) << "nothing past the eighth band's colours";
    // No layers: the colour and a count of 0.
    EXPECT_EQ(waterSkyBands({}, {255, 0, 0}, 0.0f, water), 0u);
    EXPECT_EQ(countOf(water), 0.0f);
}

TEST(WaterSkyBandsTest, TheModelWaterVectorsTakeTheFramesSkyWhenWaterIsShown)
{
    WaterSettings settings;
    settings.mode = 1;
    WaterFrameState frame;
    frame.modelMeetsWater = true;
    frame.skyColour = {0, 255, 0};
    const WaterSkyLayer layer{10.0f, 10.0f, 0.0f, {255, 255, 255}, {}, false};
    frame.skyLayers = std::span(&layer, 1);
    ModelWaterBlock water{};
    modelWaterConstants(frame, settings, {0, 0, 0}, 1.0f, water);
    EXPECT_EQ(skyOf(water), (std::array<float, 3>{0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(countOf(water), 1.0f);
    EXPECT_EQ(water[kWaterSkyVector][0], 0.0f) << "the camera's depth below the water keeps its place";
    EXPECT_FLOAT_EQ(bandOf(water, 0).angle, 45.0f);
}

} // namespace
} // namespace qv
