// The frame's model steps: the world's view hands the model pass the frame's object models
// once a frame, and each inset the title draws hands it the models it shows, after the
// world's run of the same frame. Around each run the frame's own bindings are put back.
#include "render/d3d12/d3d12_impl.h"

#include "render/d3d12/device/d3d12_target_clears.h"
#include "render/d3d12/model/d3d12_model_door.h"
#include "render/d3d12/model/d3d12_scene_resolve_inset.h"
#include "render/model_pass/show_kind_filter.h"
#include "render/model_pass/world_streaks.h"

#include <algorithm>

namespace qv {

namespace {

// The device can run the ray queries the programs are written with.
bool inlineRaysRun(const D3D12ProgramSet& set, const D3D12Gpu& gpu)
{
    return set.dxil() && gpu.features().raytracingTier >= 11;
}

} // namespace

bool D3D12Renderer::Impl::modelsMotionAsked() const
{
    const RendererOptions& options = planes.options();
    const bool dlss = options.upscaler == Upscaler::dlss && streamline.dlssReady();
    return options.depth && options.motionModels && (options.motionVectors || options.motionShow != 0 || dlss);
}

void D3D12Renderer::Impl::bindModelViewConstants()
{
    bindAtmosphere();
    const uint32_t bytes = uint32_t(viewConstants.size());
    drawState.constants[3] = gpu.uploadConstants(viewConstants.data(), bytes,
                                                 std::max(bytes, programs.largestConstants()[3]));
}

const std::vector<PlacedModelView>& D3D12Renderer::Impl::worldViewModels(const D3D12ModelFrame& frame)
{
    return withoutShowKind(objectModels.viewsFrom(frame.eye), litBySkyAndSun(frame) ? 1 : 2, worldModelsShown);
}

void D3D12Renderer::Impl::clearDepthUnderStandIn()
{
    // The console draws the objects the models stand for over everything it drew before
    // them: under each of their draws nothing drawn so far hides the models.
    if (standIn.order == UINT32_MAX || standIn.boxes.empty())
        return;
    D3D12Texture* depth = worldTargets(frameDestination).depth;
    if (!depth)
        return;
    const DisplayMap map = drawnMap(frameDestination);
    std::vector<D3D12_RECT> rects;
    for (const std::array<int32_t, 4>& box : standIn.boxes) {
        const DisplayMap::TargetRect cut = map.toTargetRect(box[0], box[1], box[2], box[3]);
        if (cut.right > cut.left && cut.bottom > cut.top)
            rects.push_back({cut.left, cut.top, cut.right, cut.bottom});
    }
    clearDepthRects(gpu, *depth, rects, 0.0f);
}

void D3D12Renderer::Impl::drawWorldModels()
{
    if (worldModelsDrawn)
        return;
    worldModelsDrawn = true;
    worldModelsText.clear();
    if (objectModels.empty()) {
        if (models)
            models->resetStartOver();
        worldModelsText = "no model placed this frame";
        return;
    }
    D3D12ModelFrame frame;
    if (!prepareModelFrame(frame, worldModelsText)) {
        if (models)
            models->resetStartOver();
        return;
    }
    clearDepthUnderStandIn();
    frame.placedModels = &worldViewModels(frame);
    frame.timing = &timing;
    frame.motionVectors = modelsMotionAsked();

    createModelPrograms();
    // The path tracer's rays are the device's inline queries, or walked by its programs
    // through the frame's tree ("traced in software").
    const bool rays = inlineRaysRun(programSet, gpu) || frame.softwareRays;
    if (frame.rays.occlusion || frame.rays.gi || (frame.rays.pathTracing && rays))
        createRayQueryPrograms();
    if ((frame.rays.pathTracing || frame.indirectOff) && rays)
        createPathPrograms();

    bindModelViewConstants();
    timing.beginSpan(GpuTiming::Span::Models);
    openPass("models");
    models->drawModels(gpu, drawState, frame);
    closePass();
    timing.endSpan(GpuTiming::Span::Models);
    modelsWroteDepth = models->state().world.depthWrites > 0;
    worldModelsText = models->state().world.reason;

    bindFrameConstants(frameDestination);
    stageBatchVertices();
}

void D3D12Renderer::Impl::drawInsetModels(uint32_t inset)
{
    const std::vector<StageInset>& insets = resolve.stage.insets;
    if (inset >= insets.size())
        return;
    std::string& line = insetModelsLine;
    const std::string name = insets[inset].name.empty() ? "inset " + std::to_string(inset) : insets[inset].name;
    if (objectModels.empty()) {
        line = name + ": no model placed this frame";
        return;
    }
    D3D12ModelFrame frame;
    std::string reason;
    if (!prepareModelFrame(frame, reason)) {
        line = name + ": " + reason;
        return;
    }
    frame.placedModels = &objectModels.viewsFrom(frame.eye);
    frame.timing = &timing;
    const StageInset& record = insets[inset];
    const DisplayMap::TargetRect rect = frameMap.toTargetRectF(
        record.x0 + float(display.x), record.y0 + float(display.y), record.x1 + float(display.x),
        record.y1 + float(display.y));
    if (!prepareInset(resolve, inset, rect, frame, insetModelsList, insetModelsShown, reason)) {
        line = name + ": " + reason;
        return;
    }
    frame.viewport = {float(rect.left), float(rect.top), float(rect.right - rect.left), float(rect.bottom - rect.top)};
    // The lamp streaks the stage's bodies left in the inset's own view, and the title's
    // effect primitives drawn in it from the frame's atlas.
    std::vector<Streak> streaks;
    addViewStreaks(record.streakQuads, record.effectDraws, frameEffects.atlasWidth, frameEffects.atlasHeight, streaks);
    frame.streaks = &streaks;
    frame.atlas = frameEffects.atlas;
    frame.atlasWidth = frameEffects.atlasWidth;
    frame.atlasHeight = frameEffects.atlasHeight;
    frame.atlasSerial = frameEffects.atlasSerial;

    createModelPrograms();
    bindModelViewConstants();
    timing.beginSpan(GpuTiming::Span::Inset);
    openPass("inset models");
    models->drawInset(gpu, drawState, frame);
    closePass();
    timing.endSpan(GpuTiming::Span::Inset);
    const ModelPassOutcome& drawn = models->state().inset;
    line = name + ": " +
           (drawn.drew ? std::to_string(drawn.instances) + " models, " + std::to_string(drawn.streaks) + " quads"
                       : "not drawn: " + drawn.reason);

    bindFrameConstants(frameDestination);
    stageBatchVertices();
}

} // namespace qv
