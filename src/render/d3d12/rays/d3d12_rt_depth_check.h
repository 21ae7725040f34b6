#pragma once
// The ray-traced depth check's record: its constant block (the programs' RtCheck at b0)
// and the result text the report prints from the sixteen counts the check program wrote.

#include "render/d3d12/device/d3d12_device_door.h"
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

// The check between a report's ask and its reading: what to check, why it did not run, its
// two buffers (made on first use and kept), and the run the read-back waits for.
struct RtDepthCheckState {
    bool asked = false;
    RtCheckTarget target = RtCheckTarget::Models;
    std::string reason;
    D3D12Texture counts;      // 64 bytes, a raw unordered view
    D3D12HostBuffer readback; // 64 bytes
    bool pending = false;
    uint64_t fence = 0; // the readback holds the counts once the GPU has passed it
    std::array<int32_t, 4> rect{};
    uint32_t samples = 1;
    // The depth before the models drew is kept: only the pixels they drew over are compared.
    bool modelsOnly = false;
};

// The sixteen counts once the GPU has passed the pending check (pending is then cleared);
// false while it has not, or when nothing is pending.
[[nodiscard]] bool readRtDepthCounts(RtDepthCheckState& state, uint64_t completed, std::array<uint32_t, 16>& counts);

std::string rtDepthCheckText(const std::array<uint32_t, 16>& counts, const std::array<int32_t, 4>& rect, bool world,
                             const RtCheckStructures& structures);

} // namespace qv
