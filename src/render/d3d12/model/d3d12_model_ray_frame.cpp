// The path tracer's gate, then the ray frame's start, once a world's run after the frame's
// ray-tracing words: the history carried from the frame before (whether it holds, its slot,
// the previous view and the denoiser's words), the radiance cache readied and the frame's
// lights numbered, so that every pass after it sees this frame's state.
#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/d3d12/model/d3d12_model_pass.h"

#include <bit>
#include <chrono>
#include <span>
#include <vector>

namespace qv {

namespace {

// A placed model as the still view's mean keys it: its asset, its place and scale, its
// attachment and variants, its pose (the node rows), and the level, livery and looks it is
// drawn with.
PathDrawRecord pathDrawRecord(const PlacedModelView& model)
{
    PathDrawRecord r;
    r.key = model.asset ? model.asset->serial : 0;
    for (size_t i = 0; i < 9; ++i)
        r.placement[i] = model.basis[i] * model.scale;
    for (size_t i = 0; i < 3; ++i)
        r.placement[9 + i] = float(model.position[i]);
    r.placement[12] = model.scale;
    r.placement[13] = float(model.variants[0]);
    r.placement[14] = float(model.variants[1]);
    r.placement[15] = float(model.parent);
    r.lists[0] = {reinterpret_cast<const uint8_t*>(model.nodeRows.data()), model.nodeRows.size_bytes()};
    r.lookWords = {uint32_t(model.level), uint32_t(model.fadeLevel), uint32_t(model.livery)};
    r.lookBytes = {uint8_t(model.unlit), uint8_t(model.pinned), uint8_t(model.mirrored), model.showKind};
    return r;
}

} // namespace

void D3D12ModelPass::gatePathTracer(const D3D12ModelFrame& frame)
{
    PathGateFrame g;
    g.dxil = frame.inlineRays;
    g.inlineRays = frame.inlineRays;
    g.softwareRays = frame.softwareRays;
    g.advancedWorld = litBySkyAndSun(frame);
    g.opaqueLitByFrame = state_.anyShaded;
    g.typedUavLoads = gpu_->features().typedLoadsRgba32;
    g.rayReconstruction = frame.rayReconstruction;
    const LampGrid& grid = state_.grid;
    g.lightGrid = state_.gridInUse;
    g.gridEmitters = grid.stats.emitters;
    if (state_.gridInUse && !grid.rows.empty())
        g.lightRows = {grid.rows.front().data(), grid.rows.size() * 4};
    g.movingBodies = rays_.topLevels.movingBodyCount();
    const D3D12KeptTarget& light = pathTargets_.light;
    g.pathLight = light.texture.resource != nullptr;
    g.pathLightWidth = light.width;
    g.pathLightHeight = light.height;
    std::vector<PathDrawRecord> draws;
    if (frame.placedModels)
        for (size_t i = 0; i < frame.placedModels->size() && i < kModelSlots; ++i)
            draws.push_back(pathDrawRecord((*frame.placedModels)[i]));
    g.draws = draws;
    const std::array<float, 6> placement = {frame.displaySize[0],  frame.displaySize[1],  frame.lensH,
                                            frame.screenOffset[0], frame.screenOffset[1], frame.metresPerUnit};
    for (size_t i = 0; i < placement.size(); ++i)
        g.placementWords[i] = std::bit_cast<uint32_t>(placement[i]);
    g.samples = frame.samples;
    g.programs = programs_.path("psModelPt") && programs_.path("csPath") && programs_.path("psPathComposite") &&
                 programs_.path("csPathFirst");
    g.programsFailure = programs_.pathFailure();
    g.subPrograms = programs_.path("csPathFirstSub") && programs_.path("csPathSub");
    g.moverPrograms = programs_.path("csMoverShade") && programs_.path("csMoverShadeHold");
    g.topLevelWithTable = rays_.topLevels.ready() && rays_.topLevels.lastFrame() == frame.frameNumber;
    g.viewport = frame.viewport;
    g.scissor = frame.scissor;
    g.targetWidth = frame.picture ? frame.picture->width : 0;
    g.targetHeight = frame.picture ? frame.picture->height : 0;
    pathGate_.gate(frame.path, g, state_.frameBlock);
    state_.world.pathShaded = pathGate_.on();
}

void D3D12ModelPass::beginFrameHistory(const D3D12ModelFrame& frame)
{
    ModelHistoryFrame history;
    history.block = &state_.frameBlock;
    history.lightEachPixelResources = programs_.ray("psGiRt") && programs_.ray("psGiGuides");
    history.pathTracerOn = state_.world.pathShaded;
    history.viewport = frame.viewport;
    history.origin = frame.eye;
    history.jitter = frame.jitter;
    history.now = std::chrono::steady_clock::now();
    // Each placed model moves from the pose the frame's object list carried for it.
    std::vector<ModelMotionSource> motions;
    if (frame.placedModels) {
        modelMotionSources(*frame.placedModels, motions);
        history.motions = &motions;
    }
    // The denoiser restarts its history when it did not run since the last frame began.
    history.denoisedRanLastFrame = nrdRanThisFrame_;
    nrdRanThisFrame_ = false;
    occlusion_.denoisedThisFrame = false;
    occlusion_.light.drawn = false;
    occlusion_.lamps.drawn = false;
    rays_.history.beginFrame(gpu_, history);
    fillNrdTemplate();
    prepareRadianceCache(frame);
    fillFrameLightRing(frame);
}

} // namespace qv
