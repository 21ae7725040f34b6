#include "render/d3d12/rays/d3d12_path_passes.h"

#include "render/d3d12/rays/d3d12_path_flags.h"

#include <algorithm>

namespace qv {
namespace {

uint32_t groupsOf(uint32_t pixels, uint32_t size)
{
    return (pixels + size - 1) / size;
}

PathMoverBlock blockWith(const std::array<Float4, 5>& spheres)
{
    PathMoverBlock block;
    block.mmM1 = spheres[0];
    block.mmM2 = spheres[1];
    block.mmT = spheres[2];
    block.mmPrev = spheres[3];
    block.mmCur = spheres[4];
    return block;
}

} // namespace

PathPrograms pathPrograms(bool plain, uint32_t flags, uint32_t width, uint32_t height)
{
    PathPrograms programs;
    if (flags & kPtSub) {
        programs.first = "csPathFirstSub";
        programs.bounces = "csPathSub";
        programs.groups = {groupsOf(width, 16), groupsOf(height, 8)};
        return programs;
    }
    if (plain && (flags & kPtEmit)) {
        programs.first = "csPathFirstEmit";
        programs.bounces = "csPathEmit";
    } else if (plain) {
        programs.first = "csPathFirst";
        programs.bounces = "csPath";
    } else {
        programs.first = "csPathFirstFull";
        programs.bounces = "csPathFull";
    }
    programs.groups = {groupsOf(width, 8), groupsOf(height, 8)};
    return programs;
}

std::array<Float4, 5> moverSpheres(std::span<const Float4> gathered, uint32_t bodies)
{
    std::array<Float4, 5> spheres{};
    if (bodies > 5) {
        spheres[0] = {0.0f, 0.0f, 0.0f, 1.0e30f};
        return spheres;
    }
    for (size_t i = 0; i < std::min<size_t>(std::min<size_t>(bodies, 5), gathered.size()); ++i)
        spheres[i] = gathered[i];
    return spheres;
}

uint32_t moverPassCount(int32_t setting)
{
    return uint32_t(std::clamp(setting, 1, 5));
}

uint32_t moverHoldFrames(int32_t setting)
{
    return uint32_t(std::clamp(setting, 1, 255));
}

PathMoverBlock moverPassBlock(uint32_t pass, const std::array<Float4, 5>& spheres)
{
    PathMoverBlock block = blockWith(spheres);
    block.mmM0 = {float(1u << pass), pass == 0 ? 1.0f : 0.0f, 0.0f, 0.0f};
    return block;
}

PathMoverBlock moverHoldBlock(bool valid, uint32_t holdFrames, const std::array<Float4, 5>& spheres)
{
    PathMoverBlock block = blockWith(spheres);
    block.mmM0 = {0.0f, 0.0f, valid ? 1.0f : 0.0f, float(holdFrames)};
    return block;
}

bool PathTracerPasses::takeDenoiserInputs(const PathDenoiserAsk& ask, uint32_t& flags, ModelFrame& block)
{
    record_.denoisedThisFrame = false;
    bool inputs = false;
    if (ask.accumulating)
        record_.denoiserReason = "not denoised: the still view's mean (debug.pt_accumulate)";
    else if (ask.rayReconstruction)
        record_.denoiserReason = "Ray Reconstruction denoises it";
    else if (!ask.targetsMade)
        record_.denoiserReason = "the device would not give its denoiser its targets";
    else if (!ask.tableRoom)
        record_.denoiserReason = "no room for its denoiser's inputs in the frame's heap";
    else
        inputs = true;
    if (inputs) {
        flags |= kPtNrdIn;
        block.mfSharc3[3] = float(ask.tableIndex);
    } else {
        flags &= ~kPtNrdIn;
        block.mfSharc3[3] = 0.0f;
    }
    flags &= ~kPtNrdOut;
    block.mfDbg[3] = float(flags);
    return inputs;
}

void PathTracerPasses::passesDone(bool historyUsable)
{
    framesSinceHistory_ = historyUsable ? framesSinceHistory_ + 1 : 1;
    historyValid_ = true;
    ++record_.pathFrames;
}

bool PathTracerPasses::holdValid(const ModelFrame& block) const
{
    return block.mfPrevOn[0] > 0.5f && everHeld_ && lastHoldFrame_ + 1 == record_.pathFrames;
}

void PathTracerPasses::moversDone(bool ran, bool held)
{
    if (held) {
        holdIndex_ ^= 1u;
        lastHoldFrame_ = record_.pathFrames;
        everHeld_ = true;
    }
    record_.moversRan = ran && held;
    if (record_.moversRan)
        ++record_.moverFrames;
}

std::string PathTracerPasses::denoiserDone(bool denoised, const std::string& text)
{
    record_.denoisedThisFrame = denoised;
    if (denoised) {
        nrdHasRun_ = true;
        record_.denoiserReason.clear();
        ++record_.denoisedFrames;
        return {};
    }
    const bool changed = text != record_.denoiserReason;
    record_.denoiserReason = text;
    return changed ? "the path's denoiser: " + text : std::string();
}

void PathTracerPasses::compositeDone(bool drew, bool rayReconstruction)
{
    record_.compositeDrew = drew;
    if (rayReconstruction)
        ++record_.rayReconstructionFrames;
}

} // namespace qv
