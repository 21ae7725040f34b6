#pragma once
// The shading's lobe terms as shaders/brdf.hlsl works them out, written again in C++ for the
// tests to check the programs' numbers against: GGX's distribution at cos(n, h) for alpha
// squared, the height-correlated Smith visibility, Schlick's Fresnel and the thin film's.

#include "render/d3d12/rays/d3d12_path_numbers.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace qv::test {

constexpr float kLobePi = 3.14159265358979f;

inline float lobeSaturate(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

inline float schlick1(float f0, float f90, float c)
{
    return f0 + (f90 - f0) * std::pow(lobeSaturate(1.0f - c), 5.0f);
}

inline float ggxD(float NdotH, float a2)
{
    const float d = NdotH * NdotH * (a2 - 1.0f) + 1.0f;
    return a2 / (kLobePi * d * d);
}

inline float smithV(float NdotL, float NdotV, float a2)
{
    const float sum = NdotL * std::sqrt(NdotV * NdotV * (1.0f - a2) + a2) +
                      NdotV * std::sqrt(NdotL * NdotL * (1.0f - a2) + a2);
    return sum > 0.0f ? 0.5f / sum : 0.0f;
}

inline PathColour schlick(const PathColour& f0, const PathColour& f90, float cosine)
{
    PathColour out{};
    for (size_t c = 0; c < 3; ++c)
        out[c] = schlick1(f0[c], f90[c], cosine);
    return out;
}

inline PathColour iridFresnel(float outsideIor, float filmIor, float cosTheta, float thickness,
                              const PathColour& baseF0)
{
    const float c1 = lobeSaturate(cosTheta);
    const float eta = outsideIor / filmIor;
    const float sin2 = eta * eta * (1.0f - c1 * c1);
    if (sin2 >= 1.0f)
        return {1, 1, 1};
    const float c2 = std::sqrt(1.0f - sin2);
    const float r0 = (filmIor - outsideIor) / (filmIor + outsideIor);
    const float r12 = std::sqrt(schlick1(r0 * r0, 1.0f, c1)) * (filmIor > outsideIor ? -1.0f : 1.0f);
    constexpr float kWavelengths[3] = {650.0f, 532.0f, 450.0f};
    PathColour out{};
    for (size_t c = 0; c < 3; ++c) {
        const float r23 = std::sqrt(schlick1(lobeSaturate(baseF0[c]), 1.0f, c2));
        const float twice = 2.0f * r12 * r23 * std::cos(4.0f * kLobePi * filmIor * thickness * c2 / kWavelengths[c]);
        out[c] = lobeSaturate((r12 * r12 + r23 * r23 + twice) / (1.0f + r12 * r12 * r23 * r23 + twice));
    }
    return out;
}

} // namespace qv::test
