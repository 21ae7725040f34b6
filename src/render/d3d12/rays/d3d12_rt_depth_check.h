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
inline constexpr size_t kRtCheckTargets = 3;

// The block from the model frame block, the rectangle (left, top, right, bottom) and the target;
// `groundShift` is how far right and down of the models' pixels the ground's passes draw (the
// console draws' coverage shift, target pixels), which the world's and the forest's rays take.
RtCheckBlock rtCheckBlock(const ModelFrame& frame, const std::array<int32_t, 4>& rect, RtCheckTarget target,
                          float groundShift);

// What the report adds beside the counts: the structures behind the check.
struct RtCheckStructures {
    uint32_t structures = 0;
    uint32_t drawsIn = 0;
    uint32_t morphed = 0;
    uint32_t leftOut = 0; // transparent or cut out
    uint32_t instances = 0;
    uint32_t samples = 1;
};

// What a check walked in software took: the models' tree with the parts it took, the parts
// it passed through and the models in it; the world's tree with its meshes and the ground
// by its maps; the forest's tree with the cells its trees came from and the trees.
struct RtWalkedTrees {
    bool modelsTree = false;
    uint32_t modelParts = 0;
    uint32_t morphedParts = 0;
    uint32_t partsLeftOut = 0;
    uint32_t models = 0;
    bool worldTree = false;
    uint32_t worldMeshes = 0;
    bool ground = false;
    bool forestTree = false;
    uint32_t forestCells = 0;
    uint32_t forestTrees = 0;
};

// The structures a check of `target` walked in software: each tree, and the ground's maps, a
// structure; the parts, meshes or cells in them drawn in; the models, meshes (the ground one
// of them) or trees placed in them its instances.
RtCheckStructures walkedStructures(RtCheckTarget target, const RtWalkedTrees& trees, uint32_t samples);

// The check between a report's ask and its reading: what to check, why it did not run, its
// two buffers (made on first use and kept), and the run the read-back waits for.
struct RayDepthCheck {
    bool asked = false;
    RtCheckTarget target = RtCheckTarget::Models;
    std::string reason;
    D3D12Texture counts;      // 64 bytes, a raw unordered view
    D3D12HostBuffer readback; // 64 bytes
    bool pending = false;
    uint64_t fence = 0; // the readback holds the counts once the GPU has passed it
    std::array<int32_t, 4> rect{};
    RtCheckStructures structures; // those the pending check traced
    // The depth before the models drew is kept: only the pixels they drew over are compared.
    bool modelsOnly = false;
    // The world's and the near forest's: the scene's depth as their passes began and finished
    // laying theirs (the ground's step, the near trees), copied in the work that will signal
    // `keptFence`; only the pixels those passes changed are compared, with the depth they left.
    D3D12Texture keptBefore;
    D3D12Texture keptAfter;
    uint64_t keptFence = 0;
    bool kept = false;
    std::string keptFailure; // why a copy could not be made
};

// A check for each target, asked, traced and read apart, so that one's result is never
// reported as another's.
struct RtDepthChecks {
    std::array<RayDepthCheck, kRtCheckTargets> checks;
    RtDepthChecks()
    {
        for (size_t i = 0; i < kRtCheckTargets; ++i)
            checks[i].target = RtCheckTarget(i);
    }
    RayDepthCheck& of(RtCheckTarget target) { return checks[size_t(target)]; }
    bool anyAsked() const { return checks[0].asked || checks[1].asked || checks[2].asked; }
};

// The sixteen counts once the GPU has passed the pending check (pending is then cleared);
// false while it has not, or when nothing is pending.
[[nodiscard]] bool readRtDepthCounts(RayDepthCheck& state, uint64_t completed, std::array<uint32_t, 16>& counts);

// How near a ray's depth and the plane's agree, relative, for a target: the world's ground is
// laid through its maps, so it is compared more loosely than the models' and the trees' own.
float rtCheckTolerance(RtCheckTarget target);

std::string rtDepthCheckText(const std::array<uint32_t, 16>& counts, const std::array<int32_t, 4>& rect,
                             RtCheckTarget target, const RtCheckStructures& structures);

} // namespace qv
