#include "render/d3d12/rays/d3d12_rt_depth_check.h"

#include "base/format_text.h"

#include <cstring>

namespace qv {
namespace {

// The instance masks the check traces with, as the shader defines number them.
constexpr float kMaskForest = 255.0f;
constexpr float kMaskWorld = 2.0f;
constexpr float kMaskModels = 9.0f;

float floatOf(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

} // namespace

RtCheckBlock rtCheckBlock(const ModelFrame& frame, const std::array<int32_t, 4>& rect, RtCheckTarget target)
{
    RtCheckBlock block;
    block.rcR0 = {frame.mfR0[0], frame.mfR0[1], frame.mfR0[2], 0.0f};
    block.rcR1 = {frame.mfR1[0], frame.mfR1[1], frame.mfR1[2], 0.0f};
    block.rcR2 = {frame.mfR2[0], frame.mfR2[1], frame.mfR2[2], 0.0f};
    block.rcProj = frame.mfProj;
    block.rcDepth = {frame.mfDepth[0], frame.mfDepth[1], 0.0f, 0.0f};
    block.rcViewport = frame.mfViewport;
    block.rcRect = {float(rect[0]), float(rect[1]), float(rect[2]), float(rect[3])};
    const float mask = target == RtCheckTarget::Forest  ? kMaskForest
                       : target == RtCheckTarget::World ? kMaskWorld
                                                        : kMaskModels;
    block.rcTol = {target == RtCheckTarget::World ? 0.01f : 0.0001f, mask, 0.0f, 0.0f};
    return block;
}

std::string rtDepthCheckText(const std::array<uint32_t, 16>& c, const std::array<int32_t, 4>& rect, bool world,
                             const RtCheckStructures& s)
{
    const float tolerance = world ? 0.01f : 0.0001f;
    std::string text = formatCut(
        900,
        "%u pixels of %ldx%ld: %u agree within %.0e of the depth (%u under 1e-7, %u under 1e-6, %u under 1e-5; the "
        "largest %.3e), %u with the plane nearer, %u with the plane FARTHER (%u of them at a silhouette, the plane "
        "showing nothing), %u missed, %u on morphed parts (traced at rest, not compared); %u structures (%u draws in, "
        "%u morphed, %u left out: transparent or cut out), %u instances in the top level, %u samples a pixel",
        c[0] + c[1] + c[2] + c[3] + c[4], long(rect[2] - rect[0]), long(rect[3] - rect[1]), c[0], double(tolerance),
        c[12], c[13], c[14], double(floatOf(c[11])), c[1], c[2], c[5], c[3], c[4], s.structures, s.drawsIn, s.morphed,
        s.leftOut, s.instances, s.samples);
    if (c[6] != 0)
        text += formatCut(200, "; the first farther at %u,%u: plane %.7g, ray %.7g", c[7], c[8], double(floatOf(c[9])),
                          double(floatOf(c[10])));
    return text;
}

bool readRtDepthCounts(RtDepthCheckState& state, uint64_t completed, std::array<uint32_t, 16>& counts)
{
    if (!state.pending || completed < state.fence || !state.readback.resource)
        return false;
    state.pending = false;
    counts = {};
    const D3D12_RANGE range{0, sizeof counts};
    void* mapped = nullptr;
    if (FAILED(state.readback.resource->Map(0, &range, &mapped)) || !mapped)
        return false;
    std::memcpy(counts.data(), mapped, sizeof counts);
    const D3D12_RANGE nothingWritten{0, 0};
    state.readback.resource->Unmap(0, &nothingWritten);
    return true;
}

} // namespace qv
