#include "world/ground/water_waves.h"

#include "world/ground/terrain_stage.h"
#include "world/render_settings/renderer_options.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace qv {
namespace {

constexpr double kG = 9.80665;

// A wind sea of 9 m/s with no swell, as the settings' moderate sea gives it.
WaveInputs windSea()
{
    WaveInputs in;
    in.windSpeed = 9;
    in.windDirection = 0.4f;
    in.slope = 0.2215f;
    in.seed = 1587879397u;
    in.swell = {0, 650, 0.96f, 4, 0.5f};
    in.smallest = 0.06f;
    in.spread = 4;
    in.jonswap = true;
    in.fetch = 150000;
    return in;
}

const float* texelAt(const WaveCascade& cascade, uint32_t z, uint32_t x)
{
    return &cascade.spectrum[(size_t(z) * kWaveSide + x) * 4];
}

double peakOf(const WaveInputs& in)
{
    const double wind = std::max(double(in.windSpeed), 0.1);
    return std::max(0.877 * kG / wind, 22.0 * std::cbrt(kG * kG / (wind * std::max(double(in.fetch), 1000.0))));
}

double alphaOf(const WaveInputs& in)
{
    const double wind = std::max(double(in.windSpeed), 0.1);
    return 0.076 * std::pow(wind * wind / (std::max(double(in.fetch), 1000.0) * kG), 0.22);
}

TEST(WaterWavesTest, TheSeaIsAPureFunctionOfItsSeedAndEveryTexelCarriesItsMirrorsConjugate)
{
    const WaveInputs in = windSea();
    WaveField a, b, other;
    buildWaveField(a, in);
    buildWaveField(b, in);
    WaveInputs reseeded = in;
    reseeded.seed += 1;
    buildWaveField(other, reseeded);
    ASSERT_TRUE(a.built);
    for (uint32_t c = 0; c < kWaveCascades; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(a.cascades[c].spectrum, b.cascades[c].spectrum);
        EXPECT_NE(a.cascades[c].spectrum, other.cascades[c].spectrum);
        const WaveCascade& cascade = a.cascades[c];
        for (uint32_t z = 0; z < kWaveSide; ++z) {
            for (uint32_t x = 0; x < kWaveSide; ++x) {
                const float* t = texelAt(cascade, z, x);
                const float* m = texelAt(cascade, (kWaveSide - z) % kWaveSide, (kWaveSide - x) % kWaveSide);
                ASSERT_EQ(t[2], m[0]) << z << "," << x;
                ASSERT_EQ(t[3], -m[1]) << z << "," << x;
            }
        }
        // No wave at the centre; wavelengths outside the cascade's band are empty.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(texelAt(cascade, 128, 128)[i], 0.0f);
    }
    // A wave as long as the middle and the finest tiles belongs to the larger cascades.
    EXPECT_EQ(texelAt(a.cascades[1], 128, 129)[0], 0.0f);
    EXPECT_EQ(texelAt(a.cascades[2], 128, 129)[0], 0.0f);
    EXPECT_NE(texelAt(a.cascades[1], 128, 168)[0], 0.0f);
}

TEST(WaterWavesTest, TheSignificantHeightIsThatOfTheJonswapVariance)
{
    struct Case {
        const char* what;
        float wind;
        float fetch;
        float depth;
    };
    const Case cases[] = {
        {"a moderate sea", 9, 150000, 0},
        {"a storm", 18, 400000, 0},
        {"a fetch under 1 km counts as 1 km", 6, 500, 0},
        {"shallow water", 9, 150000, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WaveInputs in = windSea();
        in.windSpeed = c.wind;
        in.fetch = c.fetch;
        in.depth = c.depth;
        WaveField field;
        buildWaveField(field, in);
        const double variance = jonswapVariance(peakOf(in), alphaOf(in), kG, c.depth);
        EXPECT_GT(variance, 0.0);
        EXPECT_NEAR(field.significantHeight, 4 * std::sqrt(variance), 1e-4 * 4 * std::sqrt(variance));
        EXPECT_NEAR(field.peakWavelength, 2 * std::numbers::pi / (peakOf(in) * peakOf(in) / kG), 1e-3);
        EXPECT_EQ(field.swellSlope, 0.0f);
    }
}

TEST(WaterWavesTest, JonswapVarianceAndTheDepthFactor)
{
    // Deep water's variance against a finer integration of the same spectrum.
    const double peak = 0.8, alpha = 0.0081;
    double fine = 0;
    const double step = (12.0 - 0.05) * peak / 200000;
    for (int i = 0; i < 200000; ++i) {
        const double w = 0.05 * peak + (i + 0.5) * step;
        const double sigma = w > peak ? 0.09 : 0.07;
        const double q = (w - peak) / (sigma * peak);
        fine += alpha * kG * kG / std::pow(w, 5) * std::exp(-1.25 * std::pow(peak / w, 4)) *
                std::pow(3.3, std::exp(-q * q / 2)) * step;
    }
    EXPECT_NEAR(jonswapVariance(peak, alpha, kG, 0), fine, 1e-6 * fine);
    EXPECT_LT(jonswapVariance(peak, alpha, kG, 3), jonswapVariance(peak, alpha, kG, 0));

    struct Case {
        double scaledFrequency; // omega * sqrt(depth / g)
        double factor;
    };
    for (const Case& c : {Case{0.5, 0.125}, Case{1.0, 0.5}, Case{1.5, 0.875}, Case{2.0, 1.0}, Case{7.0, 1.0}}) {
        const double depth = 10;
        EXPECT_NEAR(tmaFactor(c.scaledFrequency / std::sqrt(depth / kG), depth, kG), c.factor, 1e-12)
            << c.scaledFrequency;
    }
}

TEST(WaterWavesTest, PhillipsSeasAreScaledToTheirSlopeAndTheSwellTakesItsShare)
{
    WaveInputs in = windSea();
    in.jonswap = false;
    WaveField calm;
    buildWaveField(calm, in);
    EXPECT_NEAR(calm.slope, in.slope, 1e-5);
    EXPECT_NEAR(calm.resolvedSlope + calm.unresolvedSlope, in.slope * in.slope, 1e-5);
    EXPECT_EQ(calm.swellSlope, 0.0f);

    in.swell.height = 2.5f;
    WaveField swell;
    buildWaveField(swell, in);
    const double k = 2 * std::numbers::pi / 650;
    EXPECT_NEAR(swell.swellSlope, std::sqrt(std::min(0.9 * in.slope * in.slope, k * k * 2.5 * 2.5 / 16)), 1e-7);
    EXPECT_NEAR(swell.slope, in.slope, 1e-5);
    EXPECT_GT(swell.significantHeight, calm.significantHeight);

    // No wind still gives a sea, scaled to the slope; JONSWAP's peak then lies far below the
    // shortest wave held, so its sea is flat, but nothing in it is undefined.
    in.windSpeed = 0;
    WaveField still;
    buildWaveField(still, in);
    EXPECT_GT(still.significantHeight, 0.0f);
    EXPECT_NEAR(still.slope, in.slope, 1e-5);
    in.jonswap = true;
    buildWaveField(still, in);
    EXPECT_TRUE(std::isfinite(still.significantHeight));
    EXPECT_TRUE(std::isfinite(still.peakWavelength));
    EXPECT_NEAR(still.slope, in.slope, 1e-5);
}

// A smaller spectrum is the full one's middle: the same amplitudes at the same wavenumbers,
// the sea's scale measured as for the full one, and the slope of the waves it lacks added to
// the roughness; a side that is no power of two in range is taken as the full one.
TEST(WaterWavesTest, ASmallerSideKeepsTheFullSpectrumsMiddleAndLeavesTheRestToTheRoughness)
{
    WaveInputs in = windSea();
    WaveField full;
    buildWaveField(full, in);
    for (const uint32_t side : {128u, 64u}) {
        SCOPED_TRACE(side);
        in.side = side;
        WaveField small;
        buildWaveField(small, in);
        ASSERT_EQ(small.side, side);
        const uint32_t margin = (kWaveSide - side) / 2;
        for (uint32_t c = 0; c < kWaveCascades; ++c) {
            const std::vector<float>& kept = small.cascades[c].spectrum;
            ASSERT_EQ(kept.size(), size_t(side) * side * 4);
            size_t differ = 0;
            // Each texel but the first row and column, whose mirror lies outside the middle.
            for (uint32_t z = 1; z < side; ++z)
                for (uint32_t x = 1; x < side; ++x)
                    for (int i = 0; i < 4; ++i)
                        differ += kept[(size_t(z) * side + x) * 4 + i] !=
                                  texelAt(full.cascades[c], z + margin, x + margin)[i];
            EXPECT_EQ(differ, 0u) << "cascade " << c;
            EXPECT_LT(small.cascades[c].slopeVariance, full.cascades[c].slopeVariance) << "cascade " << c;
        }
        EXPECT_LT(small.resolvedSlope, full.resolvedSlope);
        EXPECT_NEAR(small.resolvedSlope + small.unresolvedSlope, full.resolvedSlope + full.unresolvedSlope,
                    1e-6 + 1e-4 * full.unresolvedSlope);
        EXPECT_EQ(small.slope, full.slope);
        EXPECT_LT(small.significantHeight, full.significantHeight);
        if (side == 128)
            EXPECT_GT(small.significantHeight, 0.9f * full.significantHeight) << "the long waves carry the height";
    }
    for (const uint32_t side : {0u, 16u, 96u, 512u}) {
        in.side = side;
        WaveField taken;
        buildWaveField(taken, in);
        EXPECT_EQ(taken.side, kWaveSide) << side;
        EXPECT_EQ(taken.cascades[0].spectrum, full.cascades[0].spectrum) << side;
    }
}

TEST(WaterWavesTest, PrepareTakesTheSettingsAndLeavesUnusedCascadesToTheRoughness)
{
    RendererOptions options;
    options.steepness = 0;
    options.windSpeed = 9;
    options.jonswap = false;
    options.swell = 0;
    TerrainStage stage{TerrainStageTasks{}};
    WaveField field;
    WaveConstants three;
    WaterWaves::prepare(options, stage, field, three);
    // With no steepness given the slope follows the wind: sqrt(0.003 + 0.00512 x 9).
    EXPECT_NEAR(field.slope, 0.22154, 1e-5);
    EXPECT_EQ(three.cascadeCount, 3u);
    EXPECT_EQ(three.cascadeSizes, (std::array<float, 3>{2011.0f, 397.0f, 79.1f}));
    EXPECT_EQ(three.resolvedSlope, field.resolvedSlope);
    EXPECT_EQ(three.roughnessVariance, field.unresolvedSlope);
    EXPECT_EQ(three.significantHeight, field.significantHeight);
    EXPECT_EQ(three.peakWavelength, field.peakWavelength);

    options.cascades = 1;
    WaveConstants one;
    WaterWaves::prepare(options, stage, field, one);
    EXPECT_EQ(one.cascadeCount, 1u);
    EXPECT_EQ(one.cascadeSizes, (std::array<float, 3>{2011.0f, 0.0f, 0.0f}));
    const float moved = field.cascades[1].slopeVariance + field.cascades[2].slopeVariance;
    EXPECT_GT(moved, 0.0f);
    EXPECT_NEAR(one.roughnessVariance, field.unresolvedSlope + moved, 1e-6);
    EXPECT_NEAR(one.resolvedSlope, std::max(0.0f, field.resolvedSlope - moved), 1e-6);

    // The stage's water depth reaches the spectrum.
    options.jonswap = true;
    WaveConstants deep, shallow;
    WaterWaves::prepare(options, stage, field, deep);
    stage.water.depthMean = 4;
    WaterWaves::prepare(options, stage, field, shallow);
    EXPECT_LT(shallow.significantHeight, deep.significantHeight);

    // The options' spectrum side reaches the field, the settings' key and the transforms' block.
    const uint64_t fullKey = waveSettingsKey(options);
    options.waveSide = 128;
    WaterWaves::prepare(options, stage, field, shallow);
    EXPECT_EQ(field.side, 128u);
    EXPECT_NE(waveSettingsKey(options), fullKey);
    EXPECT_EQ(waveBlock(397.0f, 1.0f, 1, options)[0], 128.0f);
    EXPECT_EQ(waveBlock(397.0f, 1.0f, 1, options)[4], 1.0f / 128.0f);
}

} // namespace
} // namespace qv
