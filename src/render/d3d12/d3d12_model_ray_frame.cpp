// The ray frame's start, once a world's run after the frame's ray-tracing words and the
// path tracer's gate: the history carried from the frame before (whether it holds, its
// slot, the previous view and the denoiser's words), then the radiance cache readied and
// the frame's lights numbered, so that every pass after it sees this frame's state.
#include "render/d3d12/d3d12_model_frame.h"
#include "render/d3d12/d3d12_model_pass.h"

#include <chrono>

namespace qv {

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
    rays_.history.beginFrame(gpu_, history);
    prepareRadianceCache(frame);
    fillFrameLightRing(frame);
}

} // namespace qv
