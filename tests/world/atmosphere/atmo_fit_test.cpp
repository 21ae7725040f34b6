#include "world/atmosphere/atmo_fit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

// Samples whose colours are a known model's own levels at the directions a sky record gives.
std::vector<SkySample> samplesOf(const AtmoModel& truth, float metresPerUnit)
{
    std::vector<SkySample> samples;
    for (float elevation : {90.0f, 60.0f, 35.0f, 20.0f, 10.0f, 5.0f, 2.0f, 0.5f}) {
        for (float azimuth : {0.0f, 10.0f, 30.0f, 45.0f, 90.0f, 135.0f, 180.0f}) {
            SkySample s;
            s.altitude = 10.0f;
            s.elevation = elevation;
            s.azimuth = azimuth;
            s.weight = 1.0f;
            s.node = 1;
            samples.push_back(s);
        }
    }
    std::vector<Rgb> levels;
    truth.sampleLevels(samples, metresPerUnit, levels);
    for (size_t i = 0; i < samples.size(); ++i)
        for (int c = 0; c < 3; ++c)
            samples[i].colour[c] = levels[i][size_t(c)];
    return samples;
}

TEST(AtmoFitTest, RecoversKnownParametersFromTheModelsOwnSky)
{
    AtmoParams known = fitParamsToAtmo(
        std::array<double, 11>{std::log(1.8), std::log(8000.0), std::log(12.0), std::log(600.0), std::atanh(0.7 / 0.98),
                               0.0, std::log(45.0), std::log(0.01), std::log(0.02), std::log(0.04), 28.0}
            .data(),
        11);
    const AtmoModel truth(known);
    AtmoFit fit;
    fit.metresPerUnit = 1.0f;
    fit.altitudeUnits = 10.0f;
    fit.samples = samplesOf(truth, 1.0f);
    fitAtmosphereSamples(fit, 0.0f, false, false);
    ASSERT_TRUE(fit.ok);
    EXPECT_GT(fit.iterations, 0);
    EXPECT_LT(fit.residualMean, 1.0f);
    EXPECT_NEAR(fit.params.sunElevation, 28.0f, 1.5f);
    EXPECT_NEAR(fit.params.radianceExposure, 45.0f, 45.0f * 0.1f);
    EXPECT_NEAR(fit.params.rayleighScale, 1.8f, 1.8f * 0.15f);
    EXPECT_NEAR(fit.params.mieScale, 12.0f, 12.0f * 0.3f);
    EXPECT_EQ(fit.modelLevels.size(), fit.samples.size());
}

TEST(AtmoFitTest, AGivenSunIsNeverFitted)
{
    const AtmoModel truth(fitParamsToAtmo(std::array<double, 11>{0, std::log(8000.0), std::log(20.0), std::log(600.0),
                                                                 std::atanh(0.7 / 0.98), 0, std::log(30.0),
                                                                 std::log(0.02), std::log(0.02), std::log(0.02), 80.0}
                                              .data(),
                                          11));
    AtmoFit fit;
    fit.metresPerUnit = 1.0f;
    fit.samples = samplesOf(truth, 1.0f);
    // Above the fitted elevation's bound of 70: a given sun is used whatever the bounds.
    fitAtmosphereSamples(fit, 80.0f, true, false);
    EXPECT_EQ(fit.params.sunElevation, 80.0f);
    EXPECT_LT(fit.residualMean, 1.0f);
}

TEST(AtmoFitTest, ParameterVectorMapsOntoTheDefaults)
{
    const double p[11] = {std::log(2.0), std::log(9000.0), std::log(5.0), std::log(700.0), std::atanh(0.5),
                          std::log(0.5), std::log(25.0),   std::log(0.1), std::log(0.2),   std::log(0.3),
                          12.0};
    const AtmoParams a = fitParamsToAtmo(p, 11);
    EXPECT_FLOAT_EQ(a.rayleighScale, 2.0f);
    EXPECT_FLOAT_EQ(a.rayleighHeight, 9000.0f);
    EXPECT_FLOAT_EQ(a.mieScale, 5.0f);
    EXPECT_FLOAT_EQ(a.mieHeight, 700.0f);
    EXPECT_FLOAT_EQ(a.mieAsymmetry, 0.49f);
    EXPECT_FLOAT_EQ(a.ozoneScale, 0.5f);
    EXPECT_FLOAT_EQ(a.radianceExposure, 25.0f);
    EXPECT_FLOAT_EQ(a.ambient[2], 0.3f);
    EXPECT_FLOAT_EQ(a.sunElevation, 12.0f);
    EXPECT_FLOAT_EQ(fitParamsToAtmo(p, 10).sunElevation, AtmoParams{}.sunElevation);
    EXPECT_EQ(a.planetRadius, AtmoParams{}.planetRadius);
}

TEST(AtmoFitTest, ResidualsWeighSamplesTheSunAndThePrior)
{
    const AtmoModel model;
    std::vector<SkySample> samples(2);
    samples[0].elevation = 30.0f;
    samples[0].weight = 0.0f; // not evaluated
    samples[1].elevation = 30.0f;
    samples[1].weight = 4.0f;
    samples[1].node = 2;
    std::vector<Rgb> levels;
    model.sampleLevels(samples, 1.0f, levels);
    samples[1].colour[0] = levels[1][0] - 3.0f;
    samples[1].colour[1] = levels[1][1];
    samples[1].colour[2] = levels[1][2];
    const double p[2] = {1.0, 0.0};
    const double prior[2] = {0.0, 0.0};
    std::vector<double> r;
    const double cost = fitResiduals(model, samples, 1.0f, nullptr, 0.5f, &r, p, prior, 2);
    ASSERT_EQ(r.size(), 3u + 3u + 2u);
    EXPECT_EQ(r[0], 0.0);
    EXPECT_NEAR(r[3], 2.0 * 3.0, 1e-3); // sqrt(4) times 3 levels
    EXPECT_NEAR(r[6], 255.0 * 0.03, 1e-9);
    EXPECT_NEAR(cost, 36.0 + (255.0 * 0.03) * (255.0 * 0.03), 0.05);

    const Rgb white{1.0f, 1.0f, 1.0f};
    fitResiduals(model, samples, 1.0f, &white, 0.5f, &r, p, prior, 2);
    ASSERT_EQ(r.size(), 3u + 3u + 3u + 2u);
    // The sun reddens through the air: its blue over its brightest channel is below 1.
    EXPECT_EQ(r[6], 0.0);
    EXPECT_LT(r[8], 0.0);
}

TEST(AtmoFitTest, ThreeSamplesAreTooFewAndFourRunTheSolver)
{
    const AtmoModel truth;
    AtmoFit fit;
    fit.metresPerUnit = 1.0f;
    fit.samples = samplesOf(truth, 1.0f);
    fit.samples.resize(3);
    fitAtmosphereSamples(fit, 20.0f, true, false);
    EXPECT_FALSE(fit.ok);
    EXPECT_EQ(fit.why, "the record yields too few samples to fit");
    EXPECT_TRUE(fit.modelLevels.empty());

    fit.samples = samplesOf(truth, 1.0f);
    fit.samples.resize(4);
    fitAtmosphereSamples(fit, 20.0f, true, false);
    EXPECT_TRUE(fit.ok);
    EXPECT_EQ(fit.modelLevels.size(), 4u);
}

TEST(AtmoFitTest, ARecordsFitCarriesItsIdentityAndUnits)
{
    SkyRecord sky; // the zenith node alone gives nine samples
    sky.hash = 77;
    sky.zenith[2] = 180;
    const AtmoFit fit = fitAtmosphere(sky, 0.0f, 0.0f, false, 0.0f, std::nullopt);
    EXPECT_TRUE(fit.ok);
    EXPECT_EQ(fit.samples.size(), 9u);
    EXPECT_EQ(fit.metresPerUnit, 0.2f);
    EXPECT_EQ(fit.recordHash, 77u);
    EXPECT_TRUE(fit.sunFitted);
    EXPECT_TRUE(fit.why.empty());
}

} // namespace
} // namespace qv
