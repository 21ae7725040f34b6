#include "render/reports/air_validation.h"

#include "base/format_text.h"
#include "render/atmosphere/atmo_model.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace qv {
namespace {

constexpr int kViews = 128;
constexpr int kAzimuths = 32;
constexpr size_t kSliceTexels = size_t(kViews) * kAzimuths;
constexpr int kSampleSlices[] = {2, 10, 31};
constexpr int kSampleViews[] = {45, 63, 64, 66, 90};
constexpr int kSampleAzimuths[] = {0, 11, 31};
constexpr int kChannels = 3 * 5 * 3 * 3;

// Finite as the GPU's bits say: the exponent not all ones.
bool finiteBits(float value)
{
    return (std::bit_cast<uint32_t>(value) & 0x7F800000u) != 0x7F800000u;
}

// The elevation in degrees of a view step: straight up at 0, the horizon at the middle,
// straight down at the last.
float viewElevation(int view, float horizon)
{
    const float t = std::clamp(float(view) / 127.0f, 0.0f, 1.0f);
    if (t < 0.5f) {
        const float u = 1.0f - 2.0f * t;
        return u * u * (90.0f - horizon) + horizon;
    }
    const float u = 2.0f * t - 1.0f;
    return horizon - u * u * (horizon + 90.0f);
}

// The length of the ray to the ground, else to the top of the air (at least 1).
float pathLength(const AtmoModel& model, const AirView& view, float elevation)
{
    const float R = model.params.planetRadius;
    const float r = R + std::max(view.altitude, 1.0f);
    const float b = r * std::sin(elevation * 3.14159265f / 180.0f);
    const float ground = R + view.groundHeight;
    const float toGround = b * b - (r * r - ground * ground);
    if (toGround >= 0.0f && -b - std::sqrt(toGround) > 0.0f)
        return -b - std::sqrt(toGround);
    const float top = R + model.params.atmosphereHeight;
    const float toTop = b * b - (r * r - top * top);
    if (toTop < 0.0f)
        return 1.0f;
    return std::max(std::sqrt(toTop) - b, 1.0f);
}

} // namespace

std::string airValidation(const AtmoModel& model, const AirView& view, const std::vector<float>& radiance,
                          const std::vector<float>& transmittance)
{
    if (radiance.size() != kAirAtlasFloats || transmittance.size() != kAirAtlasFloats)
        return "air validation: FAIL (wrong atlas shape)\n";

    bool finitePositive = true;
    bool identity = true;
    float minT = 1.0f;
    float maxT = 0.0f;
    float maxL = 0.0f;
    for (size_t texel = 0; texel < kAirAtlasFloats / 4; ++texel)
        for (size_t c = 0; c < 3; ++c) {
            const float L = radiance[texel * 4 + c];
            const float T = transmittance[texel * 4 + c];
            if (!finiteBits(L) || !finiteBits(T) || !(L >= 0.0f) || !(T >= 0.0f) || !(T <= 1.00001f))
                finitePositive = false;
            if (texel < kSliceTexels && (L != 0.0f || T != 1.0f))
                identity = false;
            minT = std::min(minT, T);
            maxT = std::max(maxT, T);
            maxL = std::max(maxL, L);
        }

    double sumT = 0.0;
    double worstT = 0.0;
    double sumL = 0.0;
    double sumModelL = 0.0;
    for (int slice : kSampleSlices)
        for (int v : kSampleViews)
            for (int s : kSampleAzimuths) {
                const float elevation = viewElevation(v, view.horizon);
                const float distance = float(slice * slice) * pathLength(model, view, elevation) / 961.0f;
                Rgb modelL{};
                Rgb modelT{};
                model.skyRadiance(view.altitude, elevation, float(s) * 180.0f / 31.0f, distance, 96, 24, modelL,
                                  modelT);
                const size_t texel = (size_t(slice) * kViews + size_t(v)) * kAzimuths + size_t(s);
                for (size_t c = 0; c < 3; ++c) {
                    const double errorT = std::fabs(double(modelT[c]) - double(transmittance[texel * 4 + c]));
                    sumT += errorT;
                    worstT = std::max(worstT, errorT);
                    sumL += std::fabs(double(modelL[c]) - double(radiance[texel * 4 + c]));
                    sumModelL += std::fabs(double(modelL[c]));
                }
            }
    const double meanT = sumT / kChannels;
    const double relativeL = sumL / std::max(sumModelL, 1e-9);
    const bool pass = finitePositive && identity && meanT < 0.005 && worstT < 0.05 && relativeL < 0.05;
    return formatText("air validation: %s; RGB finite/positive %s, zero-distance identity %s; T %.6f..%.6f, L max "
                      "%.6f; GPU/CPU mean |T| %.6f, worst %.6f, relative |L| %.4f (%d channels)\n",
                      pass ? "PASS" : "FAIL", finitePositive ? "yes" : "no", identity ? "yes" : "no", minT, maxT, maxL,
                      meanT, worstT, relativeL, kChannels);
}

} // namespace qv
