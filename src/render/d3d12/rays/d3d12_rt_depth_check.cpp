#include "render/d3d12/rays/d3d12_rt_depth_check.h"

#include "base/format_text.h"

#include <cmath>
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

// The columns of the camera's inverse: the world's direction of each view axis. The camera's
// rows are the title's as its geometry engine ran them, whose lengths drift from 1 and which
// lean a little off square, so their transpose would aim each ray a few hundredths off the
// pixel the rasteriser put the point in. A camera without an inverse keeps its rows.
std::array<Float4, 3> viewAxesInWorld(const ModelFrame& frame)
{
    const Float4* rows[3] = {&frame.mfR0, &frame.mfR1, &frame.mfR2};
    const auto at = [&](int r, int c) { return double((*rows[r])[size_t(c)]); };
    double inverse[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // The cofactor of (c, r), for the adjugate's (r, c).
            const int r0 = (c + 1) % 3, r1 = (c + 2) % 3, c0 = (r + 1) % 3, c1 = (r + 2) % 3;
            inverse[r][c] = at(r0, c0) * at(r1, c1) - at(r0, c1) * at(r1, c0);
        }
    const double determinant = at(0, 0) * inverse[0][0] + at(0, 1) * inverse[1][0] + at(0, 2) * inverse[2][0];
    std::array<Float4, 3> axes{};
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            axes[size_t(c)][size_t(r)] = std::abs(determinant) > 1e-12 ? float(inverse[r][c] / determinant)
                                                                       : float(at(c, r));
    return axes;
}

} // namespace

RtCheckBlock rtCheckBlock(const ModelFrame& frame, const std::array<int32_t, 4>& rect, RtCheckTarget target,
                          float groundShift)
{
    RtCheckBlock block;
    const std::array<Float4, 3> axes = viewAxesInWorld(frame);
    block.rcR0 = axes[0];
    block.rcR1 = axes[1];
    block.rcR2 = axes[2];
    block.rcProj = frame.mfProj;
    block.rcDepth = {frame.mfDepth[0], frame.mfDepth[1], target == RtCheckTarget::Models ? 0.0f : groundShift, 0.0f};
    block.rcViewport = frame.mfViewport;
    block.rcRect = {float(rect[0]), float(rect[1]), float(rect[2]), float(rect[3])};
    const float mask = target == RtCheckTarget::Forest  ? kMaskForest
                       : target == RtCheckTarget::World ? kMaskWorld
                                                        : kMaskModels;
    block.rcTol = {rtCheckTolerance(target), mask, 0.0f, 0.0f};
    return block;
}

RtCheckStructures walkedStructures(RtCheckTarget target, const RtWalkedTrees& t, uint32_t samples)
{
    RtCheckStructures s;
    s.samples = samples;
    const auto one = [](bool b) { return b ? 1u : 0u; };
    if (target == RtCheckTarget::Models && t.modelsTree) {
        s.structures = 1;
        s.drawsIn = t.modelParts;
        s.morphed = t.morphedParts;
        s.leftOut = t.partsLeftOut;
        s.instances = t.models;
    } else if (target == RtCheckTarget::World) {
        const uint32_t meshes = t.worldTree ? t.worldMeshes : 0;
        s.structures = one(t.worldTree) + one(t.ground);
        s.drawsIn = s.instances = meshes + one(t.ground);
    } else if (target == RtCheckTarget::Forest && t.forestTree) {
        s.structures = 1;
        s.drawsIn = t.forestCells;
        s.instances = t.forestTrees;
    }
    return s;
}

float rtCheckTolerance(RtCheckTarget target)
{
    return target == RtCheckTarget::World ? 0.01f : 0.0001f;
}

std::string rtDepthCheckText(const std::array<uint32_t, 16>& c, const std::array<int32_t, 4>& rect,
                             RtCheckTarget target, const RtCheckStructures& s)
{
    const float tolerance = rtCheckTolerance(target);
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

bool readRtDepthCounts(RayDepthCheck& state, uint64_t completed, std::array<uint32_t, 16>& counts)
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
