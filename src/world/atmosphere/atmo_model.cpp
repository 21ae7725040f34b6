#include "world/atmosphere/atmo_model.h"

#include "base/dot3.h"
#include "core/sky_record.h"
#include "world/atmosphere/table_lookup.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr float kModelPi = 3.14159265358979f;
constexpr float kRayleighPhase = 0.059683103f; // 3 / (16 pi)
constexpr float kRadians = kModelPi / 180.0f;

// Cubic spacing of the view ray's step ends, crowded around its closest approach tc.
float stepEnd(int i, int steps, float length, float tc)
{
    const float u = float(i) / float(steps);
    if (tc <= 0.001f * length)
        return length * u * u * u;
    if (tc >= 0.999f * length) {
        const float r = 1.0f - u;
        return length * (1.0f - r * r * r);
    }
    const int half = steps / 2;
    if (i <= half) {
        const float r = 1.0f - float(i) / float(half);
        return tc * (1.0f - r * r * r);
    }
    const float s = float(i - half) / float(steps - half);
    return tc + (length - tc) * s * s * s;
}

} // namespace

float raySphereEnter(const float o[3], const float v[3], float r)
{
    const float b = dot3(o, v);
    const float disc = b * b - (dot3(o, o) - r * r);
    if (disc < 0.0f)
        return -1.0f;
    const float t = -b - std::sqrt(disc);
    return t > 0.0f ? t : -1.0f;
}

float raySphereExit(const float o[3], const float v[3], float r)
{
    const float b = dot3(o, v);
    const float disc = b * b - (dot3(o, o) - r * r);
    if (disc < 0.0f)
        return -1.0f;
    return std::sqrt(disc) - b;
}

AtmoModel::AtmoModel(const AtmoParams& from) : params(from)
{
    derive();
}

void AtmoModel::derive()
{
    for (int c = 0; c < 3; ++c) {
        rayleigh[c] = params.rayleighScattering[c] * params.rayleighScale;
        ozone[c] = params.ozoneAbsorption[c] * params.ozoneScale;
    }
    mieScattering = params.mieScattering * params.mieScale;
    mieExtinction = mieScattering * params.mieExtinctionRatio;
    const float s = params.sunElevation * kRadians;
    sunDirection[0] = 0.0f;
    sunDirection[1] = std::sin(s);
    sunDirection[2] = std::cos(s);
}

std::array<float, 4> AtmoModel::densities(float altitude) const
{
    const float h = std::max(altitude, 0.0f);
    std::array<float, 4> d{};
    d[0] = std::exp(-h / params.rayleighHeight);
    d[1] = std::exp(-h / params.mieHeight);
    d[2] = std::max(0.0f, 1.0f - std::fabs(altitude - params.ozoneCentre) / params.ozoneHalfWidth);
    d[3] = params.mistExtinction > 0.0f
               ? std::exp(-std::max(altitude - params.mistFloor, 0.0f) / std::max(params.mistHeight, 1.0f))
               : 0.0f;
    return d;
}

Rgb AtmoModel::extinctionAt(float altitude) const
{
    const std::array<float, 4> d = densities(altitude);
    Rgb e{};
    for (int c = 0; c < 3; ++c)
        e[c] = rayleigh[c] * d[0] + mieExtinction * d[1] + ozone[c] * d[2] + params.mistExtinction * d[3];
    return e;
}

void AtmoModel::opticalDepth(const float origin[3], const float direction[3], int steps, Rgb& depth) const
{
    depth = {0.0f, 0.0f, 0.0f};
    if (raySphereEnter(origin, direction, params.planetRadius) > 0.0f) {
        depth = {1e9f, 1e9f, 1e9f};
        return;
    }
    const float length = raySphereExit(origin, direction, params.planetRadius + params.atmosphereHeight);
    if (length <= 0.0f || steps <= 0)
        return;
    const float first = std::min(length * 0.5f, 1.0f);
    float previous = 0.0f;
    for (int i = 1; i <= steps; ++i) {
        const float end = first * std::pow(length / first, float(i) / float(steps));
        const float mid = 0.5f * (previous + end);
        const float p[3] = {origin[0] + direction[0] * mid, origin[1] + direction[1] * mid,
                            origin[2] + direction[2] * mid};
        const float altitude = std::sqrt(dot3(p, p)) - params.planetRadius;
        const Rgb e = extinctionAt(altitude);
        for (int c = 0; c < 3; ++c)
            depth[c] += e[c] * (end - previous);
        previous = end;
    }
}

Rgb AtmoModel::transmittanceAt(float altitude, float cosine) const
{
    if (transmittanceTable.empty())
        return {1.0f, 1.0f, 1.0f};
    const float u = std::clamp((cosine + 0.25f) / 1.25f, 0.0f, 1.0f);
    const float x = std::clamp(u * float(transmittanceColumns) - 0.5f, 0.0f, float(transmittanceColumns - 1));
    const float v = std::min(std::sqrt(std::max(altitude, 0.0f) / params.atmosphereHeight), 1.0f);
    const float y = std::clamp(v * float(transmittanceRows) - 0.5f, 0.0f, float(transmittanceRows - 1));
    return bilinearRgb(transmittanceTable.data(), transmittanceColumns, transmittanceRows, 3, x, y);
}

Rgb AtmoModel::multiScatteringAt(float altitude, float sunCosine) const
{
    if (multiScatteringTable.empty() || params.multipleScattering <= 0.0f)
        return {0.0f, 0.0f, 0.0f};
    const float last = float(scatteringColumns - 1);
    const float x = std::clamp((sunCosine * 0.5f + 0.5f) * float(scatteringColumns) - 0.5f, 0.0f, last);
    const float y = std::clamp(
        std::sqrt(std::max(altitude, 0.0f) / params.atmosphereHeight) * float(scatteringRows) - 0.5f, 0.0f, last);
    return bilinearRgb(multiScatteringTable.data(), scatteringColumns, scatteringRows, 4, x, y);
}

void AtmoModel::skyRadiance(float altitude, float elevation, float azimuth, float maxDistance, int steps,
                            int transmittanceSteps, Rgb& radiance, Rgb& transmittance) const
{
    radiance = {0.0f, 0.0f, 0.0f};
    transmittance = {1.0f, 1.0f, 1.0f};
    const float e = elevation * kRadians;
    const float a = azimuth * kRadians;
    const float origin[3] = {0.0f, params.planetRadius + std::max(altitude, 1.0f), 0.0f};
    const float view[3] = {std::cos(e) * std::sin(a), std::sin(e), std::cos(e) * std::cos(a)};

    float length = raySphereEnter(origin, view, params.planetRadius);
    if (length <= 0.0f)
        length = std::max(raySphereExit(origin, view, params.planetRadius + params.atmosphereHeight), 0.0f);
    if (maxDistance > 0.0f && length > maxDistance)
        length = maxDistance;
    if (length <= 0.0f || steps <= 0)
        return;

    const float mu = dot3(view, sunDirection);
    const float phaseRayleigh = (1.0f + mu * mu) * kRayleighPhase;
    const float phaseMie = henyeyGreenstein(mu, params.mieAsymmetry, 0.0f);
    const float phaseMist = henyeyGreenstein(mu, params.mistAsymmetry, 1e-6f);
    const float tc = std::min(std::max(-dot3(origin, view), 0.0f), length);
    const float weight = params.multipleScattering;

    Rgb depth{};
    float previous = 0.0f;
    for (int i = 1; i <= steps; ++i) {
        const float end = stepEnd(i, steps, length, tc);
        const float delta = end - previous;
        const float mid = 0.5f * (previous + end);
        previous = end;
        const float p[3] = {origin[0] + view[0] * mid, origin[1] + view[1] * mid, origin[2] + view[2] * mid};
        const float r = std::sqrt(dot3(p, p));
        const float h = r - params.planetRadius;
        const std::array<float, 4> d = densities(h);
        const float sunCosine = dot3(p, sunDirection) / std::max(r, 1.0f);
        Rgb sunT;
        if (!transmittanceTable.empty()) {
            sunT = transmittanceAt(h, sunCosine);
        } else {
            Rgb sunDepth;
            opticalDepth(p, sunDirection, transmittanceSteps, sunDepth);
            for (int c = 0; c < 3; ++c)
                sunT[c] = std::exp(-sunDepth[c]);
        }
        const Rgb multi = multiScatteringAt(h, sunCosine);
        const float sMie = mieScattering * d[1];
        const float sMist = params.mistExtinction * params.mistAlbedo * d[3];
        for (int c = 0; c < 3; ++c) {
            const float sRay = rayleigh[c] * d[0];
            const float sigma = rayleigh[c] * d[0] + mieExtinction * d[1] + ozone[c] * d[2] +
                                params.mistExtinction * d[3];
            const float factor = sigma > 1e-12f ? (1.0f - std::exp(-sigma * delta)) / sigma : delta;
            const float single = (sRay * phaseRayleigh + sMie * phaseMie + sMist * phaseMist) * params.sunColour[c] *
                                 sunT[c];
            const float secondary = ((1.0f - weight) * params.ambient[c] + weight * multi[c]) * (sRay + sMie + sMist);
            radiance[c] += std::exp(-depth[c]) * (single + secondary) * factor;
            depth[c] += sigma * delta;
        }
    }
    for (int c = 0; c < 3; ++c)
        transmittance[c] = std::exp(-depth[c]);
}

Rgb AtmoModel::displayLevels(const Rgb& radiance) const
{
    constexpr float knee = 0.8f;
    constexpr float room = 1.0f - knee;
    Rgb v{};
    for (int c = 0; c < 3; ++c)
        v[c] = std::max(params.radianceExposure * radiance[c], 0.0f);
    const float m = std::max({v[0], v[1], v[2]});
    if (m > knee) {
        const float shoulder = knee + room * (1.0f - std::exp(-(m - knee) / room));
        for (float& c : v)
            c *= shoulder / m;
    }
    for (float& c : v)
        c = std::pow(std::min(c, 1.0f), 1.0f / params.gamma) * 255.0f;
    return v;
}

void AtmoModel::sampleLevels(const std::vector<SkySample>& samples, float metresPerUnit, std::vector<Rgb>& out) const
{
    const bool tabled = !transmittanceTable.empty();
    out.clear();
    out.reserve(samples.size());
    for (const SkySample& sample : samples) {
        Rgb radiance;
        Rgb transmittance;
        const float altitude = metresPerUnit * sample.altitude;
        if (sample.node < 0) {
            skyRadiance(altitude, sample.elevation, sample.azimuth, sample.distance, tabled ? 12 : 16, 12, radiance,
                        transmittance);
            out.push_back({255.0f * (1.0f - transmittance[0]), 255.0f * (1.0f - transmittance[1]),
                           255.0f * (1.0f - transmittance[2])});
        } else {
            skyRadiance(altitude, sample.elevation, sample.azimuth, 0.0f, tabled ? 32 : 24, 12, radiance,
                        transmittance);
            out.push_back(displayLevels(radiance));
        }
    }
}

} // namespace qv
