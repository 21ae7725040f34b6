// The path tracer's gate, then the ray frame's start, once a world's run after the frame's
// ray-tracing words: the history carried from the frame before (whether it holds, its slot,
// the previous view and the denoiser's words), the radiance cache readied and the frame's
// lights numbered, so that every pass after it sees this frame's state.
#include "render/d3d12/d3d12_model_frame.h"
#include "render/d3d12/d3d12_model_pass.h"
#include "render/d3d12/d3d12_texture.h"

#include <chrono>

namespace qv {

void D3D12ModelPass::gatePathTracer(const D3D12ModelFrame& frame)
{
    PathGateFrame g;
    g.dxil = frame.inlineRays;
    g.inlineRays = frame.inlineRays;
    g.advancedWorld = litBySkyAndSun(frame);
    g.opaqueLitByFrame = state_.anyShaded;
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

void D3D12ModelPass::beginRayFrame(const D3D12ModelFrame& frame)
{
    ModelHistoryFrame history;
    history.block = &state_.frameBlock;
    history.lightEachPixelResources = programs_.ray("psGiRt") && programs_.ray("psGiGuides");
    history.pathTracerOn = state_.world.pathShaded;
    history.viewport = frame.viewport;
    history.origin = frame.eye;
    history.jitter = frame.jitter;
    history.now = std::chrono::steady_clock::now();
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
