// The models' occlusion, drawn once their depth is in the screen's depth and before they
// are shaded: the raw occlusion (by the horizon search, at the whole or half size, or by
// ray), then blurred (or blurred while upsampled) to the picture's size; then the light at
// each pixel. Only the models' shading reads the blurred occlusion, so both are drawn
// inside the rectangles the placed models may cover: the blur at the models' pixels, the raw
// occlusion two of its texels wider on every side, as far as the blur reads around a pixel.
// Where the models' depth pass marked their pixels, the blur is left to their shading, which
// covers exactly those pixels: a pass and its barrier fewer.
// A texel two rectangles' widened sides share is drawn by both alike.
// The horizon search reads the whole screen's depth: a single-sampled one as it is, several
// samples through a copy of their nearest.
#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/d3d12/model/d3d12_model_pass.h"
#include "render/d3d12/pipelines/d3d12_pipelines_door.h"
#include "render/model_pass/models_screen_rect.h"

#include <algorithm>

namespace qv {
namespace {

// The blur reads the raw texels two before and one after its own in each direction.
constexpr int32_t kBlurReach = 2;

std::array<int32_t, 4> widened(const std::array<int32_t, 4>& rect, int32_t by, const std::array<int32_t, 4>& within)
{
    return {std::max(rect[0] - by, within[0]), std::max(rect[1] - by, within[1]), std::min(rect[2] + by, within[2]),
            std::min(rect[3] + by, within[3])};
}

std::array<int32_t, 4> cut(const std::array<int32_t, 4>& rect, const std::array<int32_t, 4>& within)
{
    const std::array<int32_t, 4> c = {std::max(rect[0], within[0]), std::max(rect[1], within[1]),
                                      std::min(rect[2], within[2]), std::min(rect[3], within[3])};
    return c[0] < c[2] && c[1] < c[3] ? c : std::array<int32_t, 4>{};
}

} // namespace

std::vector<std::array<int32_t, 4>> D3D12ModelPass::modelsRects(const D3D12ModelFrame& frame, uint32_t width,
                                                                uint32_t height) const
{
    const std::array<int32_t, 4> whole = {0, 0, int32_t(width), int32_t(height)};
    if (!frame.placedModels)
        return {whole};
    const ModelFrame& block = state_.frameBlock;
    ModelsView view;
    view.eye = frame.eye;
    for (size_t c = 0; c < 3; ++c) {
        view.rows[0][c] = block.mfR0[c];
        view.rows[1][c] = block.mfR1[c];
        view.rows[2][c] = block.mfR2[c];
    }
    view.projection = block.mfProj;
    view.width = int32_t(width);
    view.height = int32_t(height);
    return modelsScreenRects(*frame.placedModels, view);
}

bool D3D12ModelPass::occlusionSearched(const D3D12ModelFrame& frame) const
{
    const ModelFrame& block = state_.frameBlock;
    const bool light = rays_.history.lightEachPixel() && !insetRunning_;
    const bool shadowsByRay = block.mfRt[0] >= 0.5f;
    const bool wanted = state_.lookFlags[1] && (!light || !shadowsByRay) && !state_.world.pathShaded;
    return wanted && state_.lookFlags[0] && !(block.mfRt[2] > 0) && frame.hasDepth && frame.depth;
}

bool D3D12ModelPass::markModelPixels(const D3D12ModelFrame& frame, const std::vector<PlacedModelView>& placed)
{
    ModelOcclusion& o = occlusion_;
    o.marked = false;
    // The mask is single-sampled, as a multisampled depth's pass cannot take it.
    if (!occlusionSearched(frame) || !glass_.empty() || frame.depth->samples > 1)
        return false;
    for (size_t i = 0; i < kModelSlots && i < placed.size(); ++i)
        if (state_.drawn[i] && placed[i].fadeLevel >= 0)
            return false;
    const float zero[4] = {};
    if (!ensureTarget(*gpu_, frame.depth->width, frame.depth->height, DXGI_FORMAT_R8_UNORM, o.mask, false, zero)) {
        notes_.noteOnce("the device would not give the models' marked pixels their target");
        return false;
    }
    o.marked = true;
    return true;
}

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
    o.blurInShading = false;
    if ((!wanted && !light) || !state_.lookFlags[0])
        return false;
    // The occlusion reads a single-sampled depth as the models laid it; several samples are
    // resolved to a copy first, and the light at each pixel reads the copy too.
    if (frame.depth && (frame.depth->samples > 1 || light))
        beginScope("models depth resolve");
    if (!bindDepthRead(frame, o.screenDepth, light))
        return false;
    const uint32_t width = uint32_t(frame.viewport[2]);
    const uint32_t height = uint32_t(frame.viewport[3]);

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
        o.marked = o.marked && !(rays > 0);
        if (!ensureTarget(*gpu_, rawWidth, rawHeight, DXGI_FORMAT_R32G32B32A32_FLOAT, raw, false, zero) ||
            (!o.marked && !ensureTarget(*gpu_, width, height, DXGI_FORMAT_R8G8B8A8_UNORM, o.blurred, false, nullptr))) {
            notes_.noteOnce("the device would not give the occlusion its targets");
        } else {
            beginScope("models occlusion");
            const std::array<int32_t, 4> view = {int32_t(screenScissor_.left), int32_t(screenScissor_.top),
                                                 int32_t(screenScissor_.right), int32_t(screenScissor_.bottom)};
            // Each model's rectangle within the view; those the view's edge leaves empty go.
            std::vector<std::array<int32_t, 4>> rects;
            for (const std::array<int32_t, 4>& rect : modelsRects(frame, width, height))
                if (const std::array<int32_t, 4> in = cut(rect, view); in[2] > in[0])
                    rects.push_back(in);
            // Cut to the view, two may now hold fewer pixels as one.
            joinRects(rects);
            const std::array<int32_t, 4> models = boundingRect(rects);
            o.modelsArea = models;
            o.modelsRects = uint32_t(rects.size());
            o.modelsPixels = 0;
            o.halfThisFrame = half;
            drawn = true;
            if (!rects.empty()) {
                const std::array<int32_t, 4> rawView = half ? halfRect(view) : view;
                const auto rawRect = [&](const std::array<int32_t, 4>& rect) {
                    return widened(half ? halfRect(rect) : rect, kBlurReach, rawView);
                };
                if (occlusionClears(o.regions[k], rawRect(models), frame.pictureKey, half, o.regionNote)) {
                    clearTarget(raw.texture, zero, 0);
                    ++o.clears;
                }
                // The marked programs skip the raw texels no model's pixel reads, from the marks.
                if (o.marked)
                    setTexture(126, &o.mask.texture);
                const D3D12Program* program = half       ? programs_.model(o.marked ? "psAoHalfMarked" : "psAoHalf")
                                              : rays > 0 ? programs_.ray("psAoRt")
                                              : o.marked ? programs_.model("psAoMarked")
                                                         : programs_.model("psAo");
                for (const std::array<int32_t, 4>& rect : rects) {
                    const std::array<int32_t, 4> r = rawRect(rect);
                    const D3D12_RECT area{r[0], r[1], r[2], r[3]};
                    drawFullScreen(raw.texture, 0, rawWidth, rawHeight, program, &area, nullptr, nullptr);
                }

                for (const std::array<int32_t, 4>& rect : rects)
                    o.modelsPixels += uint64_t(rectPixels(rect));
                o.blurInShading = o.marked;
                if (!o.blurInShading) {
                    beginScope("models occlusion blur");
                    setTexture(122, &raw.texture);
                    const D3D12Program* blur = programs_.model(half ? "psAoUpsample" : "psAoBlur");
                    for (const std::array<int32_t, 4>& rect : rects) {
                        const D3D12_RECT blurArea{rect[0], rect[1], rect[2], rect[3]};
                        drawFullScreen(o.blurred.texture, 0, width, height, blur, &blurArea, nullptr, nullptr);
                    }
                }
            }
        }
    }
    if (light)
        drawLightEachPixel(frame, width, height);
    for (size_t slot = 118; slot <= 123; ++slot)
        setTexture(slot, nullptr);
    setTexture(126, nullptr);
    o.marked = o.marked && drawn;
    return drawn;
}

} // namespace qv
