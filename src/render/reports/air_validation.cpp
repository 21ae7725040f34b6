#include "render/reports/air_validation.h"

#include "base/format_text.h"
#include "world/atmosphere/atmo_model.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace qv {
namespace {

constexpr int kSampleSlices[] = {2, 10, 31};
constexpr int kSampleViews[] = {45, 63, 64, 66, 90};
constexpr int kSampleAzimuths[] = {0, 11, 31};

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

// How far sampled texels stray from the model: the sums and the worst of the channels' errors.
struct SampleErrors {
    double sumT = 0.0;
    double worstT = 0.0;
    double sumL = 0.0;
    double sumModelL = 0.0;
    int channels = 0;

    double meanT() const { return sumT / std::max(channels, 1); }
    double relativeL() const { return sumL / std::max(sumModelL, 1e-9); }
    bool close() const { return meanT() < 0.005 && worstT < 0.05 && relativeL() < 0.05; }
};

// Adds the sampled views and azimuths of one slice, each against the model's integration out
// to the distance the slice holds.
void compareSlice(const AtmoModel& model, const AirView& view, const std::vector<float>& radiance,
                  const std::vector<float>& transmittance, int slice, SampleErrors& errors)
{
    for (int v : kSampleViews)
        for (int s : kSampleAzimuths) {
            Rgb modelL{};
            Rgb modelT{};
            model.skyRadiance(view.altitude, viewElevation(v, view.horizon), float(s) * 180.0f / 31.0f,
                              airSliceDistance(slice), 96, 24, modelL, modelT);
            const size_t texel = (size_t(slice) * kAirRows + size_t(v)) * kAirColumns + size_t(s);
            for (size_t c = 0; c < 3; ++c) {
                const double errorT = std::fabs(double(modelT[c]) - double(transmittance[texel * 4 + c]));
                errors.sumT += errorT;
                errors.worstT = std::max(errors.worstT, errorT);
                errors.sumL += std::fabs(double(modelL[c]) - double(radiance[texel * 4 + c]));
                errors.sumModelL += std::fabs(double(modelL[c]));
                ++errors.channels;
            }
        }
}

} // namespace

std::string airValidationReport(const AtmoModel& model, const AirView& view, const std::vector<float>& radiance,
                                const std::vector<float>& transmittance)
{
    if (radiance.size() != kAirAtlasFloats || transmittance.size() != kAirAtlasFloats)
        return "air validation: FAIL (wrong atlas shape)\n";

    bool finitePositive = true;
    float minT = 1.0f;
    float maxT = 0.0f;
    float maxL = 0.0f;
    for (size_t texel = 0; texel < kAirAtlasFloats / 4; ++texel)
        for (size_t c = 0; c < 3; ++c) {
            const float L = radiance[texel * 4 + c];
            const float T = transmittance[texel * 4 + c];
            if (!finiteBits(L) || !finiteBits(T) || !(L >= 0.0f) || !(T >= 0.0f) || !(T <= 1.00001f))
                finitePositive = false;
            minT = std::min(minT, T);
            maxT = std::max(maxT, T);
            maxL = std::max(maxL, L);
        }

    // No slice lies at the eye: the first holds the air out to its own short distance, where
    // the model has barely left the identity (nothing added, all let through).
    SampleErrors first;
    compareSlice(model, view, radiance, transmittance, 0, first);
    const bool identity = first.close();

    SampleErrors sampled;
    for (int slice : kSampleSlices)
        compareSlice(model, view, radiance, transmittance, slice, sampled);
    const bool pass = finitePositive && identity && sampled.close();
    return strprintf("air validation: %s; RGB finite/positive %s, zero-distance identity %s; T %.6f..%.6f, L max "
                     "%.6f; GPU/CPU mean |T| %.6f, worst %.6f, relative |L| %.4f (%d channels)\n",
                     pass ? "PASS" : "FAIL", finitePositive ? "yes" : "no", identity ? "yes" : "no", minT, maxT, maxL,
                     sampled.meanT(), sampled.worstT, sampled.relativeL(), sampled.channels);
}

} // namespace qv
