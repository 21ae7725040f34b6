#include "world/atmosphere/atmo_stage.h"
#include "world/atmosphere/white_balance.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDegrees = 180.0f / kPi;
constexpr float kDefaultFocal = 296.0f;
constexpr float kLargestSunRadiance = 60000.0f;

float horizonDip(float radius, float height)
{
    return -std::atan2(std::sqrt((2.0f * radius + height) * height), radius) * kDegrees;
}

void setLook(Float4& row, const float m[9], int r)
{
    row = {m[r * 3], m[r * 3 + 1], m[r * 3 + 2], 0.0f};
}

} // namespace

void AtmoConstants::placeCamera(float altitude)
{
    atmoCam[0] = std::max(altitude, 1.0f);
    const float s = atmoSurface[0];
    const float radius = atmoCam[2] + s;
    atmoSurface[1] = horizonDip(radius, std::max(atmoCam[0] - s, 1.0f));
    atmoSurface[2] = horizonDip(radius, std::max(std::max(s + 2.0f, 1.0f) - s, 1.0f));
}

bool AtmoStage::sunOnScreen(float& x, float& y) const
{
    x = y = 1e9f;
    if (!hasCamera)
        return false;
    float elevation;
    if (medium.present && medium.hasSunElevation()) {
        elevation = medium.sunElevation;
    } else {
        elevation = record.sunAt[1] > SkyRecord::sunUnstated + 1.0f ? record.sunAt[1]
                    : sunMeasured                                   ? measuredSunElevation
                                                                    : fit.params.sunElevation;
        elevation = std::max(elevation, fitSunFloor);
    }
    const float e = elevation / kDegrees;
    const float a = record.sunAt[0] / kDegrees;
    const float sun[3] = {std::cos(e) * std::sin(a), -std::sin(e), std::cos(e) * std::cos(a)};
    const float* r = camera.rotation;
    const float ahead = r[6] * sun[0] + r[7] * sun[1] + r[8] * sun[2];
    if (ahead <= 0.001f)
        return false;
    const float focal = record.glow[2] > 0.0f ? record.glow[2] : frameFocal > 0.0f ? frameFocal : kDefaultFocal;
    x = (r[0] * sun[0] + r[1] * sun[1] + r[2] * sun[2]) / ahead * focal;
    y = (r[3] * sun[0] + r[4] * sun[1] + r[5] * sun[2]) / ahead * focal;
    return true;
}

void AtmoStage::buildConstants()
{
    AtmoConstants& k = constants;
    k = AtmoConstants{};
    const bool own = medium.present;
    const RendererOptions* o = options;
    const AtmoParams& p = fit.params;
    const float mpu = fitMetresPerUnit();

    if (hasCamera) {
        const float* r = camera.rotation;
        k.atmoR0 = {r[0], r[1], r[2], 0.0f};
        k.atmoR1 = {r[3], r[4], r[5], 0.0f};
        k.atmoR2 = {r[6], r[7], r[8], 0.0f};
    }

    const float compensation = (own ? medium.exposure : 1.0f) * (o ? o->skyExposure : 1.0f);
    const float base = metered() && metering.exposure > 0.0f ? metering.exposure : p.radianceExposure;
    const float e = p.sunElevation / kDegrees;
    const float a = record.sunAt[0] / kDegrees;
    k.atmoSun = {std::sin(a) * std::cos(e), -std::sin(e), std::cos(a) * std::cos(e), base * compensation};
    k.atmoCam = {std::max(mpu * altitudeUnits, 1.0f), mpu, p.planetRadius, p.atmosphereHeight};
    k.atmoRay = {p.rayleighScattering[0] * p.rayleighScale, p.rayleighScattering[1] * p.rayleighScale,
                 p.rayleighScattering[2] * p.rayleighScale, p.rayleighHeight};
    k.atmoMie = {p.mieScattering * p.mieScale, p.mieHeight, p.mieAsymmetry, p.mieExtinctionRatio};
    k.atmoOzone = {p.ozoneAbsorption[0] * p.ozoneScale, p.ozoneAbsorption[1] * p.ozoneScale,
                   p.ozoneAbsorption[2] * p.ozoneScale, own || !o ? 1.0f : o->skyFidelity};
    k.atmoAmb = {p.ambient[0], p.ambient[1], p.ambient[2], record.sunAt[0]};
    for (int c = 0; c < 3; ++c)
        k.atmoGround[size_t(c)] = record.hasGround ? float(record.ground[c]) / 255.0f : 0.0f;
    k.atmoGround[3] = (own ? medium.hazeDistanceScale : 1.0f) * (o ? o->skyHaze : 1.0f);

    SkyNode nodes[SkyRecord::maxNodes];
    bool ringUsable = false;
    int dropped = 0;
    const int count = record.nodes(own ? fit.altitudeUnits : altitudeUnits, nodes, ringUsable, dropped);
    k.atmoMisc = {o ? float(o->skyShow) : 0.0f, p.gamma, float(AtmoCorrection::columns), float(count)};
    const float groundLine = !own && ringUsable ? nodes[count - 1].elevation : -1000.0f;
    k.atmoExtra = {groundLine, p.ozoneCentre, p.ozoneHalfWidth, p.multipleScattering};

    // The sun's glow about the forward direction and the veil it lays over the sky.
    const float strength = record.glow[0];
    const float radius = record.glow[1];
    const float focal = record.glow[2] > 0.0f ? record.glow[2] : frameFocal > 0.0f ? frameFocal : kDefaultFocal;
    const float dot = k.atmoR2[0] * k.atmoSun[0] + k.atmoR2[1] * k.atmoSun[1] + k.atmoR2[2] * k.atmoSun[2];
    const float theta = std::acos(std::clamp(dot, -1.0f, 1.0f)) * kDegrees;
    const float glowRadius = std::atan(radius * 0.5f / focal) * kDegrees;
    const float glow = radius > 0.0f && strength > 0.0f
                           ? strength * std::exp(-std::log(2.0f) * (theta / glowRadius) * (theta / glowRadius))
                           : 0.0f;
    float veil = 0.0f;
    if (glow > 0.0f && p.radianceExposure > 0.0f)
        veil = (std::pow(std::min(glow / 255.0f + 0.6f, 1.0f), p.gamma) - std::pow(0.6f, p.gamma)) / p.radianceExposure;
    veil *= (o ? o->skyVeil : 1.0f) * (own ? medium.sunwardVeil : 1.0f);
    float sunX = 0.0f;
    float sunY = 0.0f;
    float forwardGlow = 0.0f;
    if (sunOnScreen(sunX, sunY) && radius > 0.0f)
        forwardGlow = strength * std::max(0.0f, 1.0f - (std::fabs(sunX) + std::fabs(sunY)) / radius);
    k.atmoVeil = {veil, theta, glowRadius, forwardGlow};

    k.atmoMist = {own ? (o ? o->skyMist : 1.0f) * medium.mistExtinction : (o ? o->skyMist : 0.0f) * 2e-4f,
                  own ? medium.mistHeight : 150.0f, mistFloor, own ? medium.mistAlbedo : 0.9f};
    const float sunRadiance = own ? medium.sunRadiance : 1.0f;
    k.atmoTransport = {own ? medium.aerialPerspective : 1.0f, own ? medium.waterMist : 0.25f, sunRadiance, 0.0f};

    const float sunSize = o ? o->sunSize : 1.0f;
    const float halfAngle = (own && medium.sunHalfAngleTan > 0.0f ? medium.sunHalfAngleTan : sunHalfAngleTan) * sunSize;
    const float rise = std::sqrt(1.0f + halfAngle * halfAngle);
    const float solidAngle = 2.0f * kPi * halfAngle * halfAngle / ((rise + 1.0f) * rise);
    k.atmoSolar = {std::min(sunRadiance / std::max(solidAngle, 1e-9f), kLargestSunRadiance), halfAngle, sunRadiance,
                   own ? 1.0f : 0.0f};
    k.atmoOptics = {own ? medium.bloomScatter : 0.01f, own ? medium.shaftScatter : 0.0001f, 0.0f, 0.0f};

    const bool graded = own && !(o && o->colourGradeNatural);
    k.atmoGrade = {graded ? medium.grade[0] : 1.0f, graded ? medium.grade[1] : 1.0f, graded ? medium.grade[2] : 1.0f,
                   metered() ? p.radianceExposure * compensation : p.radianceExposure};
    k.atmoMist2 = {own ? medium.mistAsymmetry : 0.0f, own && p.mistExtinction > 0.0f ? 1.0f : 0.0f,
                   own && medium.paletteFidelity <= 0.0f ? 1.0f : 0.0f, own && medium.sunDisc > 0.5f ? 1.0f : 0.0f};
    k.atmoSurface[0] = surfaceHeight;
    k.placeCamera(k.atmoCam[0]);
    const int curve = int(medium.displayCurve);
    k.atmoCamera[0] = own && curve >= 0 && curve <= 3 ? float(curve) : 0.0f;

    const WhiteBalance look = graded ? whiteBalanceMatrices(medium.whiteBalance, medium.whiteBalanceTint)
                                     : WhiteBalance{};
    setLook(k.atmoLook0, look.forward, 0);
    setLook(k.atmoLook1, look.forward, 1);
    setLook(k.atmoLook2, look.forward, 2);
    setLook(k.atmoLookInv0, look.inverse, 0);
    setLook(k.atmoLookInv1, look.inverse, 1);
    setLook(k.atmoLookInv2, look.inverse, 2);
    k.atmoLook0[3] = look.active ? 1.0f : 0.0f;

    for (int i = 0; i < AtmoConstants::nodeSlots; ++i)
        k.atmoNodes[size_t(i)] = i < count ? nodes[i].elevation : -1000.0f;
}

void AtmoStage::envConstants(AtmoConstants& out) const
{
    out = constants;
    out.placeCamera(fitMetresPerUnit() * fit.altitudeUnits);
}

} // namespace qv
