#include "world/atmosphere/atmo_fit.h"
#include "world/atmosphere/atmo_fit_text.h"
#include "world/atmosphere/lens_ghosts.h"
#include "world/stage/sun_light.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(AtmoTextsTest, FitDescriptions)
{
    AtmoFit failed;
    failed.why = "the record yields too few samples to fit";
    EXPECT_EQ(describeAtmoFit(failed), "no fit: the record yields too few samples to fit");

    AtmoFit fit;
    fit.ok = true;
    fit.sunFitted = true;
    fit.params.rayleighScale = 1.25f;
    fit.params.rayleighHeight = 7600.0f;
    fit.params.mieScale = 12.5f;
    fit.params.mieHeight = 640.0f;
    fit.params.mieAsymmetry = 0.8f;
    fit.params.ozoneScale = 0.5f;
    fit.params.radianceExposure = 31.25f;
    fit.params.ambient[0] = 0.0125f;
    fit.params.ambient[1] = 0.015f;
    fit.params.ambient[2] = 0.02f;
    fit.params.sunElevation = 12.5f;
    fit.samples.resize(85);
    fit.altitudeUnits = 40.0f;
    fit.residualMean = 2.25f;
    fit.residualWorst = 9.5f;
    fit.iterations = 17;
    fit.sunTransmittance = {0.8f, 0.6f, 0.4f};
    EXPECT_EQ(describeAtmoFit(fit),
              "rayleigh x1.25 (H 7600 m), mie x12.5 (H 640 m, g 0.80), ozone x0.50, exposure 31.2, ambient "
              "0.0125,0.0150,0.0200, sun 12.50 deg (fitted); 85 samples at 40 units, residual mean 2.2 worst 9.5 "
              "levels before the correction, 17 iterations; the sun through it 1.00,0.75,0.50 (transmittance 0.800), "
              "with no sprite colour to hold it to");
    fit.sunFitted = false;
    fit.hasSunColour = true;
    fit.sunColour = {1.0f, 0.9f, 0.75f};
    fit.sunTransmittance = {0.0f, 0.0f, 0.0f};
    const std::string text = describeAtmoFit(fit);
    EXPECT_NE(text.find("sun 12.50 deg (measured);"), std::string::npos);
    EXPECT_NE(text.find("; the sun through it 0.00,0.00,0.00 (transmittance 0.000), held to the 1.00,0.90,0.75 the "
                        "game paints its sun"),
              std::string::npos);
}

TEST(AtmoTextsTest, GhostLight)
{
    // With the sun at the centre every ghost sits there: the light is that of seven
    // concentric ghosts, the same whichever way the view is mirrored.
    const float centre = lensFlareGhosts(0.5f, 0.5f, 1.0f, 1.0f);
    EXPECT_GT(centre, 0.0f);
    // The view's grid is symmetric about its middle, so mirrored suns give the same light.
    EXPECT_FLOAT_EQ(lensFlareGhosts(0.2f, 0.3f, 1.5f, 1.0f), lensFlareGhosts(0.8f, 0.7f, 1.5f, 1.0f));
    // A scale of 0 keeps each ghost at the radius floor: almost nothing is lit.
    EXPECT_LT(lensFlareGhosts(0.3f, 0.4f, 1.0f, 0.0f), 1e-6f);
    // A larger flare lights more of the view.
    EXPECT_GT(lensFlareGhosts(0.3f, 0.4f, 1.0f, 2.0f), lensFlareGhosts(0.3f, 0.4f, 1.0f, 1.0f));
    // The ghosts of a sun far outside the view fall outside it too.
    EXPECT_LT(lensFlareGhosts(-20.0f, -20.0f, 1.0f, 1.0f), lensFlareGhosts(0.3f, 0.4f, 1.0f, 1.0f));
}

TEST(AtmoTextsTest, GhostLightIsKeptWhileItsInputsStay)
{
    SunLight sun;
    sun.drawn = true;
    sun.power2 = 1e-3f;
    sun.centre[0] = 96.0f;
    sun.centre[1] = 144.0f;
    GhostLight ghosts;
    const float first = ghosts.measure(sun, 320.0f, 240.0f, 1.0f);
    EXPECT_EQ(first, lensFlareGhosts(0.3f, 0.6f, 320.0f / 240.0f, 1.0f));
    EXPECT_EQ(ghosts.measure(sun, 320.0f, 240.0f, 1.0f), first);
    EXPECT_EQ(ghosts.computations, 1u);
    EXPECT_NE(ghosts.measure(sun, 320.0f, 240.0f, 2.0f), first);
    EXPECT_EQ(ghosts.computations, 2u);

    struct Case {
        const char* name;
        void (*change)(SunLight&);
    };
    const Case none[] = {
        {"not drawn", [](SunLight& s) { s.drawn = false; }},
        {"no second light", [](SunLight& s) { s.power2 = 1e-7f; }},
        {"far left", [](SunLight& s) { s.centre[0] = -480.0f; }},
        {"far below", [](SunLight& s) { s.centre[1] = 600.0f; }},
    };
    for (const Case& c : none) {
        SunLight off = sun;
        c.change(off);
        EXPECT_EQ(ghosts.measure(off, 320.0f, 240.0f, 1.0f), 0.0f) << c.name;
    }
    EXPECT_EQ(ghosts.computations, 2u);
}

} // namespace
} // namespace qv
