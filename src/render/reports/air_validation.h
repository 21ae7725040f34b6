#pragma once

// The check of the advanced sky's two atlases, read back from the GPU, against the
// atmosphere model's own integration on the CPU.

#include <string>
#include <vector>

namespace qv {

struct AtmoModel;

// Where the atlases were made from: the ground's height above the planet's radius, the
// eye's altitude and the horizon's elevation (degrees), the view the atlas puts at its middle.
struct AirView {
    float groundHeight = 0.0f;
    float altitude = 0.0f;
    float horizon = 0.0f;
};

// Atlases of 32 distance slices x 128 view steps x 32 azimuth steps, four floats a texel.
inline constexpr size_t kAirAtlasFloats = 32 * 128 * 32 * 4;

// "air validation: PASS; ..." or "FAIL", with its line feed: every texel finite and in range,
// the zero-distance slice exact, and 135 sampled channels close to the model.
std::string airValidation(const AtmoModel& model, const AirView& view, const std::vector<float>& radiance,
                          const std::vector<float>& transmittance);

} // namespace qv
