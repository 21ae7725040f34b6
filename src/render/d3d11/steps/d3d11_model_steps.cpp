// The frame drawing's steps around the model pass: the model frame filled for the view the
// frame draws into now, the frame's models drawn once, its effects once, and an inset's
// models drawn again into the inset's rectangle.
#include "platform/gfx/d3d11_context.h"
#include "render/d3d11/d3d11_impl.h"
#include "render/model_pass/frame_exhausts.h"
#include "render/model_pass/model_frame_constants.h"
#include "render/model_pass/model_frame_views.h"
#include "render/model_pass/model_node_rows.h"
#include "render/model_pass/model_pass_report.h"
#include "render/model_pass/part_bounds.h"
#include "render/pass_prep/water_block.h"
#include "render/scene/model_water.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace gfx = plat::gfx;

namespace {

// The exhausts drawn are those of the frame's first 127 placed models.
constexpr size_t maxExhaustModels = 127;

using Transform = NodeTransform;

// The pose the parts' bounds are carried by: each node's transform as a matrix column by
// column, its translation from the model's position, which places it in the world.
PartPose partPose(const D3D11FramePlacedModel& placed, std::vector<float>& poses)
{
    const PlacedModelView& view = placed.view;
    PartPose pose;
    pose.position = view.position;
    if (placed.nodes.empty()) {
        pose.basis = view.basis;
        pose.scale = view.scale;
        return pose;
    }
    poses.assign(placed.nodes.size() * 16, 0.0f);
    for (size_t n = 0; n < placed.nodes.size(); ++n) {
        const Transform& t = placed.nodes[n];
        float* m = poses.data() + n * 16;
        for (size_t r = 0; r < 3; ++r) {
            for (size_t c = 0; c < 3; ++c)
                m[c * 4 + r] = float(t[r * 4 + c]);
            m[12 + r] = float(t[r * 4 + 3] - view.position[r]);
        }
        m[15] = 1.0f;
    }
    pose.nodePoses = poses;
    pose.nodes = placed.nodes.size();
    return pose;
}

// A node's seven rows from the eye, after those of the nodes before it.
void appendNodeRows(const Transform& t, const std::array<double, 3>& eye, std::vector<Float4>& rows)
{
    const std::array<Float4, 7> node = nodeRowsFrom(t, eye);
    rows.insert(rows.end(), node.begin(), node.end());
}

// Whether the transform turns the winding over.
bool mirrors(const Transform& t)
{
    const auto m = [&t](size_t r, size_t c) { return t[r * 4 + c]; };
    const double det = m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) -
                       m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
                       m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
    return det < 0.0;
}

// A material's block and its slots' textures: its full facts and slots when the frame or
// the asset gave them, else the view's factors and picture on the glTF defaults. A slot is present
// when the copy made the texture it names.
// Slot 0 takes the part's alternative base when the frame samples textures unfiltered,
// else its second base where the part asks for it (this backend always allows it). A slot
// whose image use the model's paint covers takes the paint's picture. A livery is no
// material's: it is the decal the draws lay over the paint.
void fillMaterial(const ModelMaterialView* view, const ModelMaterialPart* full, const D3D11ModelCopy& copy,
                  const D3D11ModelPass::PaintViews* paint, bool unfiltered, ModelMaterialBlock& block,
                  D3D11MaterialViews& views)
{
    const ModelMaterialPart part = full ? *full : view ? modelMaterialPart(*view) : ModelMaterialPart{};
    ModelBaseChoice base = ModelBaseChoice::Own;
    if (unfiltered && part.alternativeBase.texture >= 0)
        base = ModelBaseChoice::Alternative;
    else if (part.secondBaseFlag && part.secondBase.texture >= 0)
        base = ModelBaseChoice::Second;
    std::array<bool, 16> present{};
    views = {};
    for (size_t s = 0; s < part.slots.size(); ++s) {
        const int32_t texture = s > 0                                  ? part.slots[s].texture
                                : base == ModelBaseChoice::Alternative ? part.alternativeBase.texture
                                : base == ModelBaseChoice::Second      ? part.secondBase.texture
                                                                       : part.slots[0].texture;
        if (paint && texture >= 0 && size_t(texture) < paint->size() && (*paint)[size_t(texture)]) {
            views[s] = (*paint)[size_t(texture)].get();
            present[s] = true;
        } else if (texture >= 0 && size_t(texture) < copy.textures.size() && copy.textures[size_t(texture)]) {
            views[s] = copy.textures[size_t(texture)].get();
            present[s] = true;
        }
    }
    block = {};
    fillMaterialBlock(part, present, block, base);
}

} // namespace

bool D3D11Renderer::Impl::prepareModelFrame(D3D11ModelFrame& frame, std::string& reason)
{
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
    const ModelPassFeatures features = lighting.passFlags(frame.depth != nullptr, photo != nullptr, choice.kind,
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
    modelFrameConstants(state, choice, features, modelFrameBlock);
    // Occlusion is asked only where the switch for it holds.
    if (!features[1])
        modelFrameBlock.mfAo[3] = 0.0f;
    studioConstants(lighting.studio(), modelStudioBlock);

    frame.block = &modelFrameBlock;
    frame.studio = std::span(reinterpret_cast<const uint8_t*>(&modelStudioBlock), sizeof modelStudioBlock);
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
    frame.models = &worldPlaced.models;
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
    return true;
}

void D3D11Renderer::Impl::placeModels(const std::vector<D3D11FramePlacedModel>& list, const std::array<double, 3>& eye,
                                      PlacedSet& out)
{
    const size_t count = list.size();
    const bool unfiltered = modelFrameBlock.mfFilter[0] < 0.5f;
    out.models.assign(count, D3D11PlacedModel{});
    out.nodeRows.resize(count);
    out.materials.resize(count);
    out.views.resize(count);
    out.partCentres.resize(count);
    std::vector<float> poses;
    modelPass.device = device.get();
    modelPass.context = context.get();
    for (size_t i = 0; i < count; ++i) {
        const D3D11FramePlacedModel& placed = list[i];
        const PlacedModelView& view = placed.view;
        D3D11PlacedModel& model = out.models[i];
        std::vector<Float4>& rows = out.nodeRows[i];
        rows.clear();
        const Transform place = placeTransform(view);
        if (placed.nodes.empty())
            appendNodeRows(place, eye, rows);
        for (const Transform& node : placed.nodes)
            appendNodeRows(node, eye, rows);
        model.nodeRows = rows;
        model.mirrored = view.mirrored || mirrors(place);
        model.level = view.level;
        model.fadeLevel = view.fadeLevel;
        // An attached model shares the slice of the model it hangs from.
        model.sharesShadowWith = view.parent;
        model.hasBounds = view.sphereRadius > 0.0;
        for (size_t k = 0; k < 3; ++k)
            model.centre[k] = view.sphereCentre[k] - eye[k];
        model.radius = view.sphereRadius;
        model.filler = view.filler;
        model.view = &view;
        // A scenery alternate of the stage's sky-lit look is left out: this backend lights
        // its models by the studio.
        if (!view.asset || view.showKind == 1)
            continue;
        model.copy = modelPass.gpuCopy(*view.asset);
        if (!model.copy)
            continue;
        std::vector<std::array<Float4, 43>>& blocks = out.materials[i];
        std::vector<D3D11MaterialViews>& slots = out.views[i];
        blocks.clear();
        slots.clear();
        const D3D11ModelPass::PaintViews* paint = modelPass.paintTextures(modelPass.paintCache, view.paint,
                                                                          modelPass.frameCounter);
        for (size_t m = 0; m < view.asset->materials.size(); ++m) {
            const std::span<const ModelMaterialPart> parts = view.asset->materialParts;
            const ModelMaterialPart* full = m < placed.materials.size() ? &placed.materials[m]
                                            : m < parts.size()          ? &parts[m]
                                                                        : nullptr;
            ModelMaterialBlock block{};
            fillMaterial(&view.asset->materials[m], full, *model.copy, paint, unfiltered, block, slots.emplace_back());
            std::array<Float4, 43>& rows = blocks.emplace_back();
            for (size_t r = 0; r < rows.size(); ++r)
                rows[r] = {block[r][0], block[r][1], block[r][2], block[r][3]};
        }
        model.materials = blocks;
        model.materialViews = slots;
        // A part that hangs on no node is carried by the first.
        const PartPose pose = partPose(placed, poses);
        std::vector<std::array<double, 3>>& centres = out.partCentres[i];
        centres.clear();
        for (const D3D11ModelCopy::Primitive& primitive : model.copy->primitives) {
            const PartBounds bounds{uint32_t(std::max(primitive.node, 0)),
                                    {primitive.box[0], primitive.box[1], primitive.box[2]},
                                    {primitive.box[3], primitive.box[4], primitive.box[5]}};
            centres.push_back(boundsCentreFrom(bounds, pose, eye));
        }
        model.partCentres = centres;
    }
}

void D3D11Renderer::Impl::rebindConsoleState()
{
    bindConsoleState();
    gfx::D3d11Buffer* buffer = vertexBuffer.get();
    const uint32_t stride = 40, offset = 0;
    context->setVertexBuffers(0, 1, &buffer, &stride, &offset);
}

void D3D11Renderer::Impl::drawModelsOnce(bool worldDrawn)
{
    if (modelsDrawnThisFrame || frameModels.placed.empty())
        return;
    modelsDrawnThisFrame = true;
    modelPassLine.clear();
    D3D11ModelFrame frame;
    std::string reason;
    if (!prepareModelFrame(frame, reason)) {
        modelPassLine = reason;
        return;
    }
    // Models that stand for the console's draws are drawn over every draw before those, as
    // the console draws them. The world's depth drawn so far is taken before the clear and
    // the models' depth laid over it after them, so that it holds the ground and the title's
    // road the clear wipes as well as the models.
    if (options.depth && modelOrder != kNoModelOrder) {
        if (worldDrawn && drawSceneDepth()) {
            sceneDepth.overEarlier = true;
            rebindConsoleState();
        }
        clearSceneDepth();
    }
    placeModels(frameModels.placed, frame.eye, worldPlaced);
    gpuTiming.beginSpan(GpuTiming::Span::Models);
    modelPass.drawModels(device.get(), context.get(), frame);
    gpuTiming.endSpan(GpuTiming::Span::Models);
    // The lights shade the calls the pass's survey found to shade.
    const D3D11ModelPass::Survey& survey = modelPass.survey;
    modelPass.lightingText = modelLightingText(frameModels.lighting, LightingKind(frame.lightingChoice), false,
                                               survey.debugView || survey.opaqueCalls + survey.seeThroughCalls > 0);
    const D3D11ModelPass::Status& status = modelPass.worldStatus;
    modelPassLine = modelPassDrewText("the picture", -1, status.drawn, size_t(std::max(status.modelsDrawn, 0)), 0,
                                      "not drawn: " + status.reason);
    if (status.drawn && status.totalDraws > 0)
        depthWritten = true;
    rebindConsoleState();
}

void D3D11Renderer::Impl::drawFrameEffects()
{
    if (effectsDrawnThisFrame)
        return;
    effectsDrawnThisFrame = true;
    if (!frameModels.hasEffects())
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
    if (frameModels.placed.empty()) {
        modelPassLine = "no model placed this frame";
        return;
    }
    D3D11ModelFrame frame;
    std::string reason;
    if (!prepareModelFrame(frame, reason)) {
        modelPassLine = reason;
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

    // Its own list of models when the packages give one, the models of this frame's look.
    const std::vector<D3D11FramePlacedModel>* list = &frameModels.placed;
    insetFlags.clear();
    if (applyInsetModels(frameModels.placed, inset, scene.insetLists, insetList, insetFlags))
        list = &insetList;
    placeModels(*list, frame.eye, insetPlaced);
    frame.models = &insetPlaced.models;
    frame.insetFlags = insetFlags;
    // The streaks the inset's own view leaves.
    insetStreaks.clear();
    addStreaksOfView(inset.streakQuads, inset.effectDraws, insetStreaks);
    frame.streaks = &insetStreaks;

    // The inset's camera, from the frame's eye, so the world's node rows serve.
    ModelFrame& block = modelFrameBlock;
    if (inset.camera.hasRotation) {
        block.mfR0 = {inset.camera.rotation[0], inset.camera.rotation[1], inset.camera.rotation[2], 0};
        block.mfR1 = {inset.camera.rotation[3], inset.camera.rotation[4], inset.camera.rotation[5], 0};
        block.mfR2 = {inset.camera.rotation[6], inset.camera.rotation[7], inset.camera.rotation[8], 0};
    }
    if (inset.lens > 0.0f && frame.viewport[2] > 0.0f && frame.viewport[3] > 0.0f) {
        const float focal = inset.lens * map.scaleX;
        const float centreX = frame.viewport[0] + (float(inset.area[0]) + inset.centreX) * map.scaleX;
        const float centreY = frame.viewport[1] + (float(inset.area[1]) + inset.centreY) * map.scaleY;
        block.mfProj = {2.0f * focal / frame.viewport[2],
                        2.0f * focal * inset.lensYScale * (map.scaleY / map.scaleX) / frame.viewport[3],
                        (centreX - frame.viewport[0]) * 2.0f / frame.viewport[2] - 1.0f,
                        1.0f - (centreY - frame.viewport[1]) * 2.0f / frame.viewport[3]};
    }

    gpuTiming.beginSpan(GpuTiming::Span::Inset);
    modelPass.drawInset(device.get(), context.get(), frame);
    gpuTiming.endSpan(GpuTiming::Span::Inset);
    const D3D11ModelPass::Status& status = modelPass.insetStatus;
    modelPassLine = modelPassDrewText("", int(index), status.drawn, size_t(std::max(status.modelsDrawn, 0)),
                                      size_t(std::max(status.streaksDrawn, 0)), "not drawn: " + status.reason);
    rebindConsoleState();
}

bool applyInsetModels(const std::vector<D3D11FramePlacedModel>& placed, const StageInset& inset,
                      const InsetModelLists* lists, std::vector<D3D11FramePlacedModel>& models,
                      std::vector<uint8_t>& flags)
{
    std::vector<PlacedModelView> list;
    std::vector<uint8_t> shown;
    if (!lists || !lists->insetList(inset, list, shown))
        return false;
    // Every model of the inset's own list takes node rows of its own; one the inset does not
    // show loses its asset, so the indexes still hold. A model keeps its nodes and materials
    // from the frame's list at its index.
    models.assign(list.size(), D3D11FramePlacedModel{});
    flags.assign(list.size(), 1);
    for (size_t i = 0; i < list.size(); ++i) {
        if (i < placed.size())
            models[i] = placed[i];
        models[i].view = list[i];
        if (i < shown.size() && shown[i] == 0)
            models[i].view.asset = nullptr;
    }
    return true;
}

} // namespace qv
