#pragma once
// The fixed tables and small helpers of the advanced world's passes: the steps of each city
// draw (shared with the other backend), the forest parts each pass draws, the label of a
// pass's timing probe and the batches the stage's patches are drawn in.

#include "render/pass_prep/city_steps.h"
#include "render/pass_prep/pass_probe_label.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct GroundPatch;

// The forest parts the colour and depth passes draw, in order, and those the shadows draw.
inline constexpr std::array<uint32_t, 10> kForestColourParts{0, 1, 8, 9, 2, 3, 4, 5, 12, 13};
inline constexpr std::array<uint32_t, 6> kForestShadowParts{8, 9, 10, 11, 14, 15};

// A run of patches drawn with one mesh: its level (2 to the power of it quads a side), the
// first patch of the run in the frame's patch list and the run's length.
struct PatchBatch {
    uint32_t level, first, count;
};
// The runs of the patches of one view: the near or the far group, or (cascade 0..2) the
// patches whose caster bit for that cascade is set.
std::vector<PatchBatch> patchBatches(const std::vector<GroundPatch>& patches, const std::vector<uint8_t>& casterBits,
                                     bool far, int cascade);

} // namespace qv
