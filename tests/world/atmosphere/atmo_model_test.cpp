#include "world/atmosphere/atmo_model.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A plain reference march of the same medium: uniform steps in double precision, the sun's
// transmittance marched along the sun ray at every step, no tables and no clever spacing.
struct ReferenceSky {
    const AtmoParams& p;

    double ext(double h, int c) const
    {
        const double hr = std::max(h, 0.0);
        const double ray = std::exp(-hr / p.rayleighHeight);
        const double mie = std::exp(-hr / p.mieHeight);
        const double oz = std::max(0.0, 1.0 - std::fabs(h - p.ozoneCentre) / p.ozoneHalfWidth);
        return p.rayleighScattering[c] * p.rayleighScale * ray +
               p.mieScattering * p.mieScale * p.mieExtinctionRatio * mie + p.ozoneAbsorption[c] * p.ozoneScale * oz;
    }
    // Distance from o along v to the sphere of radius r; negative when missed or behind.
    static double toSphere(const double o[3], const double v[3], double r, bool nearSide)
    {
        const double b = o[0] * v[0] + o[1] * v[1] + o[2] * v[2];
        const double disc = b * b - (o[0] * o[0] + o[1] * o[1] + o[2] * o[2] - r * r);
        if (disc < 0)
            return -1;
        return nearSide ? -b - std::sqrt(disc) : -b + std::sqrt(disc);
    }
    double sunTransmittance(const double o[3], const double s[3], int c) const
    {
        if (toSphere(o, s, p.planetRadius, true) > 0)
            return 0;
        const double length = toSphere(o, s, double(p.planetRadius) + p.atmosphereHeight, false);
        const int n = 600;
        double depth = 0;
        for (int i = 0; i < n; ++i) {
            const double t = (i + 0.5) * length / n;
            const double q[3] = {o[0] + s[0] * t, o[1] + s[1] * t, o[2] + s[2] * t};
            depth += ext(std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]) - p.planetRadius, c) * length / n;
        }
        return std::exp(-depth);
    }
    double radiance(double altitude, double elevation, double azimuth, int c) const
    {
        const double e = elevation * kPi / 180, a = azimuth * kPi / 180;
        const double o[3] = {0, p.planetRadius + std::max(altitude, 1.0), 0};
        const double v[3] = {std::cos(e) * std::sin(a), std::sin(e), std::cos(e) * std::cos(a)};
        const double se = p.sunElevation * kPi / 180;
        const double s[3] = {0, std::sin(se), std::cos(se)};
        double length = toSphere(o, v, p.planetRadius, true);
        if (length <= 0)
            length = toSphere(o, v, double(p.planetRadius) + p.atmosphereHeight, false);
        const double mu = v[0] * s[0] + v[1] * s[1] + v[2] * s[2];
        const double g = p.mieAsymmetry;
        const double phaseR = 3.0 / (16 * kPi) * (1 + mu * mu);
        const double phaseM = (1 - g * g) / (4 * kPi * std::pow(1 + g * g - 2 * g * mu, 1.5));
        const int n = 3000;
        double depth = 0, sum = 0;
        for (int i = 0; i < n; ++i) {
            const double dt = length / n;
            const double t = (i + 0.5) * dt;
            const double q[3] = {o[0] + v[0] * t, o[1] + v[1] * t, o[2] + v[2] * t};
            const double h = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]) - p.planetRadius;
            const double sr = p.rayleighScattering[c] * p.rayleighScale *
                              std::exp(-std::max(h, 0.0) / p.rayleighHeight);
            const double sm = p.mieScattering * p.mieScale * std::exp(-std::max(h, 0.0) / p.mieHeight);
            const double sigma = ext(h, c);
            const double source = (sr * phaseR + sm * phaseM) * p.sunColour[c] * sunTransmittance(q, s, c) +
                                  p.ambient[c] * (sr + sm);
            sum += std::exp(-(depth + 0.5 * sigma * dt)) * source * dt;
            depth += sigma * dt;
        }
        return sum;
    }
};

TEST(AtmoModelTest, DefaultsDeriveTheSunAndMieExtinction)
{
    const AtmoModel model;
    EXPECT_FLOAT_EQ(model.sunDirection[0], 0.0f);
    EXPECT_NEAR(model.sunDirection[1], std::sin(20 * kPi / 180), 1e-6);
    EXPECT_NEAR(model.sunDirection[2], std::cos(20 * kPi / 180), 1e-6);
    EXPECT_FLOAT_EQ(model.mieExtinction, 1.11f * 3.996e-6f);
    EXPECT_TRUE(model.transmittanceTable.empty());
    EXPECT_TRUE(model.multiScatteringTable.empty());
}

TEST(AtmoModelTest, DensitiesHoldTheirProfiles)
{
    AtmoModel model;
    struct Case {
        float altitude;
        float rayleigh, mie, ozone;
    };
    const Case cases[] = {
        {-5000.0f, 1.0f, 1.0f, 0.0f},
        {0.0f, 1.0f, 1.0f, 0.0f},
        {8000.0f, std::exp(-1.0f), std::exp(-8000.0f / 1200.0f), 0.0f},
        {25000.0f, std::exp(-25000.0f / 8000.0f), std::exp(-25000.0f / 1200.0f), 1.0f},
        {32500.0f, std::exp(-32500.0f / 8000.0f), std::exp(-32500.0f / 1200.0f), 0.5f},
        {40000.0f, std::exp(-5.0f), std::exp(-40000.0f / 1200.0f), 0.0f},
    };
    for (const Case& c : cases) {
        const std::array<float, 4> d = model.densities(c.altitude);
        EXPECT_NEAR(d[0], c.rayleigh, 1e-6) << c.altitude;
        EXPECT_NEAR(d[1], c.mie, 1e-6) << c.altitude;
        EXPECT_NEAR(d[2], c.ozone, 1e-6) << c.altitude;
        EXPECT_EQ(d[3], 0.0f) << c.altitude; // no mist without extinction, whatever the floor
    }
    model.params.mistExtinction = 1e-4f;
    model.params.mistFloor = 100.0f;
    model.params.mistHeight = 0.0f; // held at 1 m
    EXPECT_EQ(model.densities(50.0f)[3], 1.0f);
    EXPECT_NEAR(model.densities(101.0f)[3], std::exp(-1.0f), 1e-6);
}

TEST(AtmoModelTest, RaySphereCrossings)
{
    const float o[3] = {0.0f, 10.0f, 0.0f};
    const float down[3] = {0.0f, -1.0f, 0.0f};
    const float side[3] = {1.0f, 0.0f, 0.0f};
    EXPECT_FLOAT_EQ(raySphereEnter(o, down, 5.0f), 5.0f);
    EXPECT_FLOAT_EQ(raySphereExit(o, down, 5.0f), 15.0f);
    EXPECT_EQ(raySphereEnter(o, side, 5.0f), -1.0f); // misses
    EXPECT_EQ(raySphereExit(o, side, 5.0f), -1.0f);
    EXPECT_EQ(raySphereEnter(o, side, 20.0f), -1.0f); // inside: the near crossing is behind
    EXPECT_NEAR(raySphereExit(o, side, 20.0f), std::sqrt(300.0f), 1e-4);
}

TEST(AtmoModelTest, OpticalDepthOfGroundAndSky)
{
    const AtmoModel model;
    const float ground[3] = {0.0f, model.params.planetRadius + 1.0f, 0.0f};
    const float below[3] = {0.0f, -std::sin(0.1f), std::cos(0.1f)};
    Rgb depth;
    model.opticalDepth(ground, below, 12, depth);
    EXPECT_EQ(depth, (Rgb{1e9f, 1e9f, 1e9f}));
    EXPECT_EQ(std::exp(-depth[0]), 0.0f);

    const float up[3] = {0.0f, 1.0f, 0.0f};
    model.opticalDepth(ground, up, 40, depth);
    // Straight up the air's depth is near the scale heights times the sea-level values.
    for (int c = 0; c < 3; ++c) {
        const float expected = model.rayleigh[c] * 8000.0f + model.mieExtinction * 1200.0f + model.ozone[c] * 15000.0f;
        EXPECT_NEAR(depth[c], expected, expected * 0.03f) << c;
    }
    const float outside[3] = {0.0f, model.params.planetRadius + 200000.0f, 0.0f};
    model.opticalDepth(outside, up, 40, depth);
    EXPECT_EQ(depth, (Rgb{0.0f, 0.0f, 0.0f}));
}

TEST(AtmoModelTest, RadianceLimits)
{
    const AtmoModel model;
    Rgb radiance;
    Rgb transmittance;
    // Above the top looking up: no path.
    model.skyRadiance(150000.0f, 60.0f, 0.0f, 0.0f, 24, 12, radiance, transmittance);
    EXPECT_EQ(radiance, (Rgb{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(transmittance, (Rgb{1.0f, 1.0f, 1.0f}));
    // No steps: nothing added.
    model.skyRadiance(10.0f, 30.0f, 0.0f, 0.0f, 0, 12, radiance, transmittance);
    EXPECT_EQ(radiance, (Rgb{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(transmittance, (Rgb{1.0f, 1.0f, 1.0f}));

    // An eye below 1 m stands at 1 m.
    Rgb atOne;
    Rgb atOneT;
    model.skyRadiance(1.0f, 10.0f, 45.0f, 0.0f, 24, 12, atOne, atOneT);
    model.skyRadiance(-50.0f, 10.0f, 45.0f, 0.0f, 24, 12, radiance, transmittance);
    EXPECT_EQ(radiance, atOne);

    // A limit shortens the path: less light, more of the background seen.
    Rgb near;
    Rgb nearT;
    model.skyRadiance(100.0f, 2.0f, 90.0f, 2000.0f, 24, 12, near, nearT);
    model.skyRadiance(100.0f, 2.0f, 90.0f, 0.0f, 24, 12, radiance, transmittance);
    for (int c = 0; c < 3; ++c) {
        EXPECT_LT(near[c], radiance[c]);
        EXPECT_GT(nearT[c], transmittance[c]);
        EXPECT_GT(radiance[c], 0.0f);
        EXPECT_GT(transmittance[c], 0.0f);
        EXPECT_LE(nearT[c], 1.0f);
    }
}

TEST(AtmoModelTest, ClearSkyIsBluerAtTheZenithThanTowardTheSunsHorizon)
{
    const AtmoModel model;
    Rgb zenith;
    Rgb t;
    model.skyRadiance(10.0f, 90.0f, 0.0f, 0.0f, 24, 12, zenith, t);
    EXPECT_GT(zenith[2] / zenith[0], 2.0f);
    EXPECT_LT(zenith[2] / zenith[0], 8.0f);
    Rgb sunward;
    model.skyRadiance(10.0f, 1.0f, 0.0f, 0.0f, 24, 12, sunward, t);
    EXPECT_LT(sunward[2] / sunward[0], zenith[2] / zenith[0]);
}

// The model's quick integration against the plain reference march at sample points: every
// channel's ratio lies within 0.93 to 1.07 of the reference, without and with the tables.
TEST(AtmoModelTest, RadianceFollowsADirectRayMarchWithinSevenPercent)
{
    AtmoParams params;
    params.mieScale = 3.0f;
    params.sunElevation = 25.0f;
    AtmoModel plain(params);
    AtmoModel tabled(params);
    tabled.buildTransmittance();
    parallelRows(tabled, 64, 4);
    const ReferenceSky reference{params};
    struct Point {
        float altitude, elevation, azimuth;
    };
    const Point points[] = {{1.0f, 90.0f, 0.0f},    {1.0f, 30.0f, 0.0f},      {1.0f, 10.0f, 90.0f},
                            {300.0f, 5.0f, 180.0f}, {2000.0f, 45.0f, 135.0f}, {8000.0f, -20.0f, 60.0f}};
    for (const Point& point : points) {
        Rgb a, b, ta, tb;
        plain.skyRadiance(point.altitude, point.elevation, point.azimuth, 0.0f, 24, 12, a, ta);
        tabled.skyRadiance(point.altitude, point.elevation, point.azimuth, 0.0f, 32, 12, b, tb);
        for (int c = 0; c < 3; ++c) {
            const double expected = reference.radiance(point.altitude, point.elevation, point.azimuth, c);
            ASSERT_GT(expected, 0.0);
            EXPECT_GT(a[c] / expected, 0.93) << point.elevation << " " << point.azimuth << " channel " << c;
            EXPECT_LT(a[c] / expected, 1.07) << point.elevation << " " << point.azimuth << " channel " << c;
            EXPECT_GT(b[c] / expected, 0.93) << point.elevation << " " << point.azimuth << " channel " << c;
            EXPECT_LT(b[c] / expected, 1.07) << point.elevation << " " << point.azimuth << " channel " << c;
        }
    }
}

TEST(AtmoModelTest, DisplayLevelsShoulderAndGamma)
{
    AtmoParams params;
    params.radianceExposure = 1.0f;
    params.gamma = 2.0f;
    const AtmoModel model(params);
    // At most 0.8 exposed: plain gamma.
    Rgb levels = model.displayLevels({0.8f, 0.25f, -1.0f});
    EXPECT_NEAR(levels[0], std::sqrt(0.8f) * 255.0f, 1e-3);
    EXPECT_NEAR(levels[1], 0.5f * 255.0f, 1e-3);
    EXPECT_EQ(levels[2], 0.0f);
    // Above the knee every channel is scaled by the shoulder over the peak.
    levels = model.displayLevels({1.0f, 0.5f, 0.0f});
    const float shoulder = 0.8f + 0.2f * (1.0f - std::exp(-1.0f));
    EXPECT_NEAR(levels[0], std::sqrt(shoulder) * 255.0f, 1e-3);
    EXPECT_NEAR(levels[1], std::sqrt(0.5f * shoulder) * 255.0f, 1e-3);
    // A huge radiance only nears white.
    levels = model.displayLevels({1e6f, 0.0f, 0.0f});
    EXPECT_LE(levels[0], 255.0f);
    EXPECT_GT(levels[0], 254.9f);
    EXPECT_LT(model.displayLevels({1.5f, 0.0f, 0.0f})[0], 255.0f);
}

} // namespace
} // namespace qv
