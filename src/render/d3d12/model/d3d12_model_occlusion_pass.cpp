// The models' occlusion, drawn once their depth is in the screen's depth and before they
// are shaded: the raw occlusion (by the horizon search, at the whole or half size, or by
// ray), then blurred (or blurred while upsampled) to the picture's size; then the light at
// each pixel.
#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/d3d12/model/d3d12_model_pass.h"
#include "render/d3d12/pipelines/d3d12_pipelines_door.h"

namespace qv {

bool D3D12ModelPass::drawModelOcclusion(const D3D12ModelFrame& frame)
{
    ModelOcclusion& o = occlusion_;
    const ModelFrame& block = state_.frameBlock;
    // The light at each pixel by ray runs only with its programs, which need ray queries;
    // the ray frame's start said whether it is on. It runs once a frame, in the world's run:
    // its history and its denoiser's frames go one a frame.
    const bool light = rays_.history.lightEachPixel() && !insetRunning_;
    const bool shadowsByRay = block.mfRt[0] >= 0.5f;
    const bool wanted = state_.lookFlags[1] && (!light || !shadowsByRay) && !state_.world.pathShaded;
    o.halfThisFrame = false;
    if ((!wanted && !light) || !state_.lookFlags[0])
        return false;
    if (!bindScreenDepth(frame, o.screenDepth))
        return false;
    const uint32_t width = o.screenDepth.width;
    const uint32_t height = o.screenDepth.height;
    setTexture(118, &o.screenDepth.texture);

    bool drawn = false;
    if (wanted) {
        const float rays = block.mfRt[2];
        // Rays always run at the whole size.
        const bool half = frame.occlusionHalfAsked && !(rays > 0);
        const size_t k = half ? 1 : 0;
        const uint32_t rawWidth = half ? (width + 1) / 2 : width;
        const uint32_t rawHeight = half ? (height + 1) / 2 : height;
        D3D12KeptTarget& raw = o.raw[k];
        if (raw.width != rawWidth || raw.height != rawHeight)
            o.regions[k] = {};
        const float zero[4] = {};
        if (!ensureTarget(*gpu_, rawWidth, rawHeight, DXGI_FORMAT_R8G8_UNORM, raw, false, zero) ||
            !ensureTarget(*gpu_, width, height, DXGI_FORMAT_R8G8B8A8_UNORM, o.blurred, false, nullptr)) {
            notes_.noteOnce("the device would not give the occlusion its targets");
        } else {
            beginScope("models occlusion");
            const std::array<int32_t, 4> view = {int32_t(screenScissor_.left), int32_t(screenScissor_.top),
                                                 int32_t(screenScissor_.right), int32_t(screenScissor_.bottom)};
            const std::array<int32_t, 4> rect = half ? halfRect(view) : view;
            if (occlusionClears(o.regions[k], rect, frame.pictureKey, half, o.regionNote)) {
                clearTarget(raw.texture, zero, 0);
                ++o.clears;
            }
            const D3D12_RECT area{rect[0], rect[1], rect[2], rect[3]};
            const D3D12Program* program = half       ? programs_.model("psAoHalf")
                                          : rays > 0 ? programs_.ray("psAoRt")
                                                     : programs_.model("psAo");
            drawFullScreen(raw.texture, 0, rawWidth, rawHeight, program, &area, nullptr, nullptr);
            o.halfThisFrame = half;

            beginScope("models occlusion blur");
            setTexture(122, &raw.texture);
            drawFullScreen(o.blurred.texture, 0, width, height, programs_.model(half ? "psAoUpsample" : "psAoBlur"),
                           &screenScissor_, nullptr, nullptr);
            drawn = true;
        }
    }
    if (light)
        drawLightEachPixel(frame, width, height);
    for (size_t slot = 118; slot <= 122; ++slot)
        setTexture(slot, nullptr);
    return drawn;
}

} // namespace qv
