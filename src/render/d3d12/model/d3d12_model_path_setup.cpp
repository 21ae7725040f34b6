// The path tracer's targets made or kept at the path size and handed to the surfaces pass:
// while the frame's colour target is render target 0, its pixel programs also write the
// two G-buffer targets, this slot's view depth and its motion (render targets 2 to 5), and
// its layer output a sink of its own when the frame has no layer beside the picture.
#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/d3d12/model/d3d12_model_pass.h"
#include "render/d3d12/pipelines/d3d12_pipelines_door.h"

namespace qv {

bool D3D12ModelPass::ensurePathTargets(const D3D12ModelFrame& frame)
{
    for (const size_t slot : {54, 62, 65, 66, 72})
        setTexture(slot, nullptr);
    ModelPathTargets& t = pathTargets_;
    ModelHistorySlot& now = t.history[rays_.history.pingPong() & 1u];
    const uint32_t w = uint32_t(frame.viewport[2]), h = uint32_t(frame.viewport[3]);
    static constexpr float kFar[4] = {1.0e6f, 1.0e6f, 1.0e6f, 1.0e6f};
    static constexpr float kNoSlot[4] = {0, 0, 0, 127};
    D3D12Gpu& gpu = *gpu_;
    const bool made = ensureTarget(gpu, w, h, DXGI_FORMAT_R32G32B32A32_UINT, t.gbufferA, false, nullptr) &&
                      ensureTarget(gpu, w, h, DXGI_FORMAT_R32G32B32A32_UINT, t.gbufferB, false, nullptr) &&
                      ensureTarget(gpu, w, h, DXGI_FORMAT_R32_FLOAT, now.viewDepth, false, kFar) &&
                      ensureTarget(gpu, w, h, DXGI_FORMAT_R16G16B16A16_FLOAT, now.motion, true, kNoSlot) &&
                      ensureTarget(gpu, w, h, DXGI_FORMAT_R10G10B10A2_UNORM, now.normal, true, nullptr) &&
                      ensureTarget(gpu, w, h, DXGI_FORMAT_R16G16B16A16_FLOAT, now.air, true, nullptr) &&
                      ensureTarget(gpu, w, h, DXGI_FORMAT_R32G32B32A32_FLOAT, t.light, true, nullptr) &&
                      ensureTarget(gpu, w, h, DXGI_FORMAT_R32_FLOAT, t.hit, true, nullptr) &&
                      ensureTarget(gpu, w, h, DXGI_FORMAT_R32G32B32A32_UINT, t.firstLight, true, nullptr) &&
                      (drawState_->targets[1] ||
                       ensureTarget(gpu, w, h, DXGI_FORMAT_R8G8B8A8_UNORM, t.layerSink, false, nullptr));
    if (!made) {
        notes_.noteOnce("the device would not give the path tracer its targets");
        pathGate_.setReason("the device would not give it its targets");
        return false;
    }
    clearTarget(now.viewDepth.texture, kFar, 0);
    clearTarget(now.motion.texture, kNoSlot, 0);
    D3D12DrawState& d = *drawState_;
    if (!d.targets[1])
        d.targets[1] = &t.layerSink.texture;
    d.directTarget = frame.picture;
    d.directSet = {&t.gbufferA.texture, &t.gbufferB.texture, &now.viewDepth.texture, &now.motion.texture};
    d.targetsChanged = true;
    const D3D12ModelHistory& history = rays_.history;
    setTexture(64, history.motionsReady() ? const_cast<D3D12Texture*>(&history.motionView()) : nullptr);
    bindFrameBlocks(frame, false);
    return true;
}

} // namespace qv
