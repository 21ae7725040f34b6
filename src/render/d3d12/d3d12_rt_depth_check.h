#pragma once
// The ray-traced depth check's record: its constant block (the programs' RtCheck at b1)
// and the result text the report prints from the sixteen counts the check program wrote.

#include "render/model_pass/model_frame.h"

#include <array>
#include <cstdint>
#include <string>

namespace qv {

struct RtCheckBlock {
    Float4 rcR0{};
    Float4 rcR1{};
    Float4 rcR2{};
    Float4 rcProj{};
    Float4 rcDepth{};
    Float4 rcViewport{};
    Float4 rcRect{};
    Float4 rcTol{};
};
static_assert(sizeof(RtCheckBlock) == 128, "the check's block is eight registers");

// Which structure is checked: the models' top level, the world's, or the near forest's.
enum class RtCheckTarget : uint8_t { Models, World, Forest };

// The block from the model frame block, the rectangle (left, top, right, bottom) and the target.
RtCheckBlock rtCheckBlock(const ModelFrame& frame, const std::array<int32_t, 4>& rect, RtCheckTarget target);

// What the report adds beside the counts: the structures behind the check.
struct RtCheckStructures {
    uint32_t structures = 0;
    uint32_t drawsIn = 0;
    uint32_t morphed = 0;
    uint32_t leftOut = 0; // transparent or cut out
    uint32_t instances = 0;
    uint32_t samples = 1;
};

std::string rtDepthCheckText(const std::array<uint32_t, 16>& counts, const std::array<int32_t, 4>& rect, bool world,
                             const RtCheckStructures& structures);

} // namespace qv
