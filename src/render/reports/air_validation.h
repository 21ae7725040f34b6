#pragma once

// The check of the advanced sky's two atlases, read back from the GPU, against the
// atmosphere model's own integration on the CPU.

#include "world/atmosphere/air_table.h"

#include <string>
#include <vector>

namespace qv {

struct AtmoModel;

// Where the atlases were made from: the eye's altitude and the horizon's elevation
// (degrees), the view the atlas puts at its middle.
struct AirView {
    float altitude = 0.0f;
    float horizon = 0.0f;
};

// Atlases of the aerial table's slices x view steps x azimuth steps, four floats a texel.
inline constexpr size_t kAirAtlasFloats = size_t(kAirSlices) * kAirRows * kAirColumns * 4;

// "air validation: PASS; ..." or "FAIL", with its line feed: every texel finite and in range,
// the slice nearest the eye close to the model at its own distance, and 135 sampled channels
// of farther slices close to the model at theirs.
std::string airValidationReport(const AtmoModel& model, const AirView& view, const std::vector<float>& radiance,
                                const std::vector<float>& transmittance);

} // namespace qv
