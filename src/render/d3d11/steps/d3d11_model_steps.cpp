// The frame drawing's steps around the model pass: the model frame filled for the view the
// frame draws into now, the frame's models drawn once, its effects once, and an inset's
// models drawn again into the inset's rectangle.
#include "platform/gfx/d3d11_context.h"
#include "render/d3d11/d3d11_impl.h"
#include "render/model_pass/frame_exhausts.h"
#include "render/model_pass/model_frame_constants.h"
#include "render/model_pass/model_frame_views.h"
#include "render/model_pass/model_pass_report.h"
#include "render/pass_prep/water_block.h"
#include "render/scene/model_water.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace gfx = plat::gfx;

namespace {

// The exhausts drawn are those of the frame's first 127 placed models.
constexpr size_t maxExhaustModels = 127;

} // namespace

bool D3D11Renderer::Impl::prepareModelFrame(D3D11ModelFrame& frame, std::string& reason)
{
    D3D11FrameModels& frameModels = modelViews.handed();
    const CameraSource& camera = frameModels.camera;
    reason = modelFrameRefusal(options.depth, camera.positioned, camera.lensH, camera.source);
    if (!reason.empty())
        return false;

    // The targets the frame draws into now: the frame's own picture, else the mirror.
    const uint32_t samples = std::max(options.msaa, 1u);
    frame = D3D11ModelFrame{};
    frame.samples = samples;
    DisplayMap map;
    if (inOwnTarget) {
        const D3D11PictureTargets::Slot& slot = pictureTargets.slot(ownSlot);
        frame.colour = samples > 1 ? pictureTargets.set().colourTarget.get() : slot.colourTarget.get();
        frame.picture = samples > 1 ? pictureTargets.set().colour.get() : slot.colour.get();
        frame.layer = samples > 1 ? pictureTargets.set().layerTarget.get() : slot.layerTarget.get();
        frame.depth = pictureTargets.set().depthView.get();
        frame.depthShaderView = samples > 1 ? nullptr : pictureTargets.set().depthRead.get();
        map = ownMap;
    } else {
        const bool multi = samples > 1 && planes.made().multisampledTarget;
        frame.colour = multi ? planes.made().multisampledTarget.get() : planes.made().mirrorTarget.get();
        frame.picture = multi ? planes.made().multisampled.get() : planes.made().mirror.get();
        frame.depth = planes.made().depthView.get();
        frame.depthShaderView = multi ? nullptr : planes.made().depthRead.get();
        map = videoMemoryMap(std::max(options.internalScale, 1u));
    }
    // The area the frame's world was drawn into (a double-buffered title's other buffer than
    // the one on display while it draws), else the display.
    const LedgerRect area = worldRect.x1 > worldRect.x0 && worldRect.y1 > worldRect.y0 ? worldRect : displayRect();
    const DisplayMap::TargetRect shown = map.toTargetRect(area.x0, area.y0, area.x1, area.y1);
    frame.viewport = {float(shown.left), float(shown.top), float(shown.right - shown.left),
                      float(shown.bottom - shown.top)};
    frame.scissor = {shown.left, shown.top, shown.right, shown.bottom};

    prepareSettings(frame, camera, map);
    return true;
}

void D3D11Renderer::Impl::prepareSettings(D3D11ModelFrame& frame, const CameraSource& camera, const DisplayMap& map)
{
    D3D11FrameModels& frameModels = modelViews.handed();
    const uint32_t samples = frame.samples;
    // This backend never draws a linear world: a frame asking for the stage's sky is lit by
    // the studio, at exposure 1.
    // The look names the frame's photo, whose texture is made (again on a new identity)
    // before the switches are chosen.
    modelPass.device = device.get();
    modelPass.context = context.get();
    ModelLighting lighting = frameModels.lighting;
    lighting.takeModelView(options.modelView);
    lighting.takeExhausts(!frameModels.exhaustModels.empty(), options.exhaustHaze);
    lighting.sourceHandle = frameModels.photo;
    lighting.photographName = frameModels.photoName;
    gfx::D3d11ShaderResourceView* photo = frameModels.photo
                                              ? modelPass.photoTexture(*frameModels.photo, frameModels.photoIdentity)
                                              : nullptr;
    const LightingChoice choice = LightingChoice::choose(lighting.kind, false, 0.0f, 0.0f);
    const ModelPassFeatures features = lighting.modelPassFeatures(frame.depth != nullptr, photo != nullptr, choice.kind,
                                                                  lighting.studio().secondFlag);
    ModelFrameState state;
    state.lighting = &lighting;
    for (size_t r = 0; r < 3; ++r)
        for (size_t c = 0; c < 3; ++c)
            state.cameraRows[r][c] = camera.rotation[r * 3 + c];
    state.cameraPosition = {camera.position[0], camera.position[1], camera.position[2]};
    const double scaleX = map.scaleX, scaleY = map.scaleY;
    state.focalPixels = camera.lensH * scaleX;
    state.pixelAspect = scaleX > 0 ? scaleY / scaleX : 1.0;
    // The camera's screen offset is a place in video memory, mapped as the console's draws are.
    state.projectionCentre = {(camera.screenOffset[0] - map.originX) * scaleX - map.offsetX,
                              (camera.screenOffset[1] - map.originY) * scaleY - map.offsetY};
    state.viewport = frame.viewport;
    // The console frame's camera knows no ground: the metres of a unit are the world's.
    state.worldScale = camera.groundScale > 0.0f ? double(camera.groundScale) : worldMetresPerUnit();
    state.sampleCount = samples;
    state.shadowTaps = options.shadowTaps;
    state.shadowSide = std::max<uint32_t>(options.selfShadowSide, 1);
    state.picture = frame.viewport;
    const bool meets = std::any_of(frameModels.placed.begin(), frameModels.placed.end(),
                                   [](const D3D11FramePlacedModel& p) { return meetsWater(p.view, p.materials); });
    state.water = modelWater(waterSettings(options), meets, frameModels.seconds, state.cameraPosition,
                             state.worldScale);
    modelPass.switches = features;
    modelViews.fillBlocks(state, choice, features, lighting.studio(), frame);
    frame.lightingChoice = uint8_t(choice.kind);
    frame.eye = state.cameraPosition;
    frame.viewMode = lighting.viewMode;
    frame.floorAsked = features[2];
    frame.shadowSide = state.shadowSide;
    frame.floorHeight = lighting.floorHeight;
    frame.exhaustsAsked = features[6];
    frame.exhaustHazeAsked = features[7];
    frame.reflectionAsked = features[3];
    frame.backdropAsked = features[5];
    frame.photo = features[4] ? photo : nullptr;
    frame.photoOverAsked = features[8];
    frame.photoBlend = lighting.photoValue;
    frame.photoName = frameModels.photoName;
    frame.edgesAsked = features[9];
    frame.lensAsked = features[kLensFeature];
    frame.fNumber = lighting.fNumber;
    frame.metresPerUnit = camera.groundScale > 0.0f ? camera.groundScale : 1.0;
    if (!frameModels.exhaustModels.empty())
        frameExhausts(frameModels.exhaustModels, maxExhaustModels, frame.eye, float(state.focalPixels),
                      frameModels.seconds, frameModels.exhausts);
    frame.exhausts = frameModels.exhausts;
    frame.streaks = &frameModels.streaks;
    frame.puffs = &frameModels.puffs;
    frame.ribbons = &frameModels.ribbons;
    frame.effectOrigin = frameModels.effectOrigin;
    frame.flames = frameModels.flames;
    frame.atlas = frameModels.atlas.get();
    frame.timing = &gpuTiming;
}

void D3D11Renderer::Impl::rebindConsoleState()
{
    bindConsoleState();
    consoleDraw.bindVertices(*context);
}

void D3D11Renderer::Impl::drawModelsOnce(bool worldDrawn)
{
    if (!modelViews.takeModelsTurn())
        return;
    D3D11ModelFrame frame;
    std::string reason;
    if (!prepareModelFrame(frame, reason)) {
        modelViews.note(reason);
        return;
    }
    // Models that stand for the console's draws are drawn over every draw before those, as
    // the console draws them. The world's depth drawn so far is taken before the clear and
    // the models' depth laid over it after them, so that it holds the ground and the title's
    // road the clear wipes as well as the models.
    if (options.depth && modelViews.standForDraw()) {
        if (worldDrawn && drawSceneDepth()) {
            sceneDepth.overEarlier = true;
            rebindConsoleState();
        }
        clearSceneDepth();
    }
    modelPass.device = device.get();
    modelPass.context = context.get();
    modelViews.placeWorld(modelPass, frame);
    gpuTiming.beginSpan(GpuTiming::Span::Models);
    modelPass.drawModels(device.get(), context.get(), frame);
    gpuTiming.endSpan(GpuTiming::Span::Models);
    // The lights shade the calls the pass's survey found to shade.
    const D3D11ModelPass::Survey& survey = modelPass.survey;
    modelPass.lightingText = modelLightingText(modelViews.handed().lighting, LightingKind(frame.lightingChoice), false,
                                               survey.debugView || survey.opaqueCalls + survey.seeThroughCalls > 0);
    const D3D11ModelPass::Status& status = modelPass.worldStatus;
    modelViews.note(modelPassDrewText("the picture", -1, status.drawn, size_t(std::max(status.modelsDrawn, 0)), 0,
                                      "not drawn: " + status.reason));
    if (status.drawn && status.totalDraws > 0)
        depthWritten = true;
    rebindConsoleState();
}

void D3D11Renderer::Impl::drawFrameEffects()
{
    if (!modelViews.takeEffectsTurn() || !modelViews.handed().hasEffects())
        return;
    D3D11ModelFrame frame;
    std::string reason;
    if (!prepareModelFrame(frame, reason))
        return;
    gpuTiming.beginSpan(GpuTiming::Span::Smoke);
    modelPass.drawSmokeFlamesStreaks(device.get(), context.get(), frame);
    gpuTiming.endSpan(GpuTiming::Span::Smoke);
    rebindConsoleState();
}

void D3D11Renderer::Impl::drawModelInset(size_t index)
{
    if (index >= scene.stage.insets.size())
        return;
    if (modelViews.handed().placed.empty()) {
        modelViews.noteInset("no model placed this frame");
        return;
    }
    D3D11ModelFrame frame;
    std::string reason;
    if (!prepareModelFrame(frame, reason)) {
        modelViews.noteInset(reason);
        return;
    }
    const StageInset& inset = scene.stage.insets[index];

    // The inset's rectangle in the picture; one touching a widened picture's band edge runs
    // to the picture's edge.
    const DisplayMap map = inOwnTarget ? ownMap : videoMemoryMap(std::max(options.internalScale, 1u));
    const LedgerRect display = displayRect();
    const auto column = [&map, &display](float x) {
        return std::lround((x + float(display.x0) - map.originX) * map.scaleX - map.offsetX);
    };
    const auto row = [&map, &display](float y) {
        return std::lround((y + float(display.y0) - map.originY) * map.scaleY - map.offsetY);
    };
    long left = column(inset.x0), right = column(inset.x1);
    const long top = row(inset.y0), bottom = row(inset.y1);
    if (map.spanRight > map.spanLeft) {
        if (inset.x0 + float(display.x0) <= map.spanLeft)
            left = 0;
        if (inset.x1 + float(display.x0) >= map.spanRight)
            right = long(map.targetWidth);
    }
    const auto clampTo = [](long v, uint32_t most) { return int32_t(std::clamp<long>(v, 0, long(most))); };
    frame.scissor = {clampTo(left, map.targetWidth), clampTo(top, map.targetHeight), clampTo(right, map.targetWidth),
                     clampTo(bottom, map.targetHeight)};

    modelPass.device = device.get();
    modelPass.context = context.get();
    modelViews.placeInset(modelPass, inset, scene.insetLists, frame);
    modelViews.aimAtInset(inset, map, frame);

    gpuTiming.beginSpan(GpuTiming::Span::Inset);
    modelPass.drawInset(device.get(), context.get(), frame);
    gpuTiming.endSpan(GpuTiming::Span::Inset);
    const D3D11ModelPass::Status& status = modelPass.insetStatus;
    modelViews.noteInset(modelPassDrewText("", int(index), status.drawn, size_t(std::max(status.modelsDrawn, 0)),
                                           size_t(std::max(status.streaksDrawn, 0)), "not drawn: " + status.reason));
    rebindConsoleState();
}

} // namespace qv
