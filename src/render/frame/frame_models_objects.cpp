#include "render/frame/frame_models_objects.h"

#include "console/gpu.h"
#include "render/capture/scene_capture.h"
#include "render/frame/frame_models.h"
#include "render/frame/scene_resolve.h"
#include "render/model_pass/placed_sphere.h"
#include "render/scene/model_catalogue.h"
#include "render/scene/placement_pose.h"
#include "render/scene/scenery_placement.h"
#include "world/ground/terrain_stage.h"
#include "world/render_settings/renderer_options.h"

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qv {

namespace {

// The modern.objects mode as placement counts it: 0 the console's, 1 modern, 2 advanced.
int32_t objectsMode(const RendererOptions* options)
{
    if (!options)
        return 0;
    return options->objectsMode == LayerMode::advanced ? 2 : options->objectsMode == LayerMode::modern ? 1 : 0;
}

// The drawing offset most of the frame's draws through the camera's projection were drawn
// at: the GTE puts its screen offset over it, so a double-buffered title's world lands in
// the buffer the frame draws into. None (0,0) when no linked draw went through it.
std::array<int32_t, 2> drawingOffsetThrough(const PassCamera& camera, const SceneCapture& capture,
                                            const std::vector<DrawCmd>* draws)
{
    std::vector<std::pair<std::array<int32_t, 2>, uint32_t>> counts;
    for (const CaptureLink& link : capture.lastLinks) {
        if (!draws || !link.linked || link.command >= draws->size())
            continue;
        uint32_t index = 0;
        const CaptureFrame* frame = linkedFrame(capture, link.chosen[0], index);
        if (!frame || index >= frame->vertices.size() || frame->vertices[index].transform >= frame->transforms.size())
            continue;
        const CaptureTransform& t = frame->transforms[frame->vertices[index].transform];
        if (t.h != camera.lensH || t.ofx != camera.offsetX || t.ofy != camera.offsetY)
            continue;
        const DrawCmd& cmd = (*draws)[link.command];
        const std::array<int32_t, 2> offset{cmd.offsetX, cmd.offsetY};
        const auto seen = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == offset; });
        if (seen == counts.end())
            counts.push_back({offset, 1});
        else
            ++seen->second;
    }
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    return most == counts.end() ? std::array<int32_t, 2>{} : most->first;
}

// The lens of a camera's own pass as the model pass draws with it: its screen offset in
// video memory, the GTE's offset over the drawing offset of its draws.
LensProjection ownPassLens(const PassCamera& camera, const SceneCapture& capture, const std::vector<DrawCmd>* draws)
{
    const std::array<int32_t, 2> drawing = drawingOffsetThrough(camera, capture, draws);
    LensProjection lens;
    lens.h = float(camera.lensH);
    const int32_t offsets[2] = {camera.offsetX, camera.offsetY};
    for (int i = 0; i < 2; ++i) {
        lens.offset[i] = float((offsets[i] >> 16) + drawing[size_t(i)]);
        lens.fraction[i] = float(offsets[i] & 0xFFFF) / 65536.0f;
    }
    return lens;
}

// The frame's camera for its models: the ground's when the ground is drawn, which follows
// the frame's positioned camera, else that camera under its own pass's lens.
CameraSource frameCamera(const SceneResolve& scene, const PassCamera* camera, const SceneCapture& capture,
                         const std::vector<DrawCmd>* draws)
{
    CameraSourceInputs in;
    if (camera) {
        const LensProjection lens = ownPassLens(*camera, capture, draws);
        ProjectionCamera& pass = in.passCameras.emplace_back();
        pass.inUse = camera->valid;
        pass.positioned = camera->hasPosition;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                pass.rotation[r][c] = camera->rotation[r * 3 + c];
        std::copy(std::begin(camera->position), std::end(camera->position), pass.position);
        pass.lensH = camera->lensH;
        pass.offsetX = camera->offsetX;
        pass.offsetY = camera->offsetY;
        in.ownPass = lens;
        in.groundDrawable = scene.ground.hasCamera && scene.terrain && scene.terrain->groundDrawable();
        GroundViewCamera& ground = in.groundCamera;
        std::copy(std::begin(camera->rotation), std::end(camera->rotation), ground.rotation);
        std::copy(std::begin(camera->position), std::end(camera->position), ground.position);
        ground.lensH = lens.h;
        std::copy(std::begin(lens.offset), std::end(lens.offset), ground.offset);
        std::copy(std::begin(lens.fraction), std::end(lens.fraction), ground.fraction);
    }
    return describeCameraSource(in);
}

// The model at its pose: the pose's rotation holds the model's axes in the world one after
// the other, as the view's basis does.
FramePlacedModel placedView(const FrameModel& model, const ModelAssetView* asset)
{
    FramePlacedModel placed;
    PlacedModelView& view = placed.view;
    view.asset = asset;
    view.level = model.level.level;
    view.fadeLevel = model.level.fadeLevel;
    view.fade = model.level.fade;
    view.shadowLevel = model.level.shadowLevel;
    std::copy(std::begin(model.pose.position), std::end(model.pose.position), view.position.begin());
    std::copy(std::begin(model.pose.rotation), std::end(model.pose.rotation), view.basis.begin());
    view.scale = model.pose.scale;
    view.paint = model.paint;
    view.livery = model.livery;
    placed.identity = model.identity;
    view.bodyKind = identityKind(model.identity);
    placed.filler = model.filler;
    view.filler = placed.filler.get();
    // A model its package posed stands on its own nodes: their places in the world, which
    // its sphere and its box are taken through (its node rows taken from its place, so that
    // their floats stay small, and moved back out in doubles).
    if (placed.filler) {
        constexpr size_t nodeFloats = 28; // a node's seven rows of four
        std::vector<float> rows;
        const uint32_t count = placed.filler->fillNodes(view.position, rows);
        for (size_t n = 0; n < count && (n + 1) * nodeFloats <= rows.size(); ++n) {
            std::array<double, 12>& node = placed.nodes.emplace_back();
            for (size_t k = 0; k < 12; ++k)
                node[k] = double(rows[n * nodeFloats + k]) + (k % 4 == 3 ? view.position[k / 4] : 0.0);
        }
    }
    return placed;
}

// The stage's lamps as the scenery carries them: each on its dial by its share, measured by
// its table, facing as its side says.
std::vector<LampRecord> stageLamps(const std::vector<StageLight>& lights)
{
    std::vector<LampRecord> lamps(lights.size());
    for (size_t i = 0; i < lights.size(); ++i) {
        const StageLight& light = lights[i];
        LampRecord& lamp = lamps[i];
        std::copy(std::begin(light.colour), std::end(light.colour), lamp.colour);
        lamp.channel = light.dial;
        lamp.weight = light.share;
        // The beam table's zone is the lamp's fitting, leaning to its side.
        lamp.tableIndex = light.fitting;
        lamp.facing = light.side;
        lamp.code = light.beamCode;
    }
    return lamps;
}

// The stage's lights as the frame's lamps, at the colour and code placement gave them when
// it placed the stage's lamps.
void takeFrameLamps(SceneModels& models, const std::vector<StageLight>& lights)
{
    models.frameLamps = lights;
    if (models.lamps.size() != lights.size())
        return;
    for (size_t i = 0; i < lights.size(); ++i) {
        StageLight& lamp = models.frameLamps[i];
        std::copy(std::begin(models.lamps[i].colour), std::end(models.lamps[i].colour), lamp.colour);
        lamp.beamCode = models.lamps[i].code;
    }
}

// The stage's scenery, when the frame found its place among the draws: each item whose model
// the catalogue lends is placed there, its alternates kept apart, and the stage's lamps join
// the frame's under its light levels (the stage's lamp dials).
void placeFrameScenery(SceneModels& models, const SceneResolve& scene)
{
    const std::vector<StageFrame::Scenery>& stage = scene.stage.scenery;
    if (scene.sceneryDraw == noDraw || stage.empty())
        return;
    std::vector<SceneryItem> items(stage.size());
    std::vector<const ModelAssetView*> assets(stage.size());
    for (size_t i = 0; i < stage.size(); ++i) {
        const StageFrame::Scenery& s = stage[i];
        SceneryItem& item = items[i];
        assets[i] = models.catalogue->lendScenery(s.resolvedPath, s.package.get());
        item.name = s.name;
        std::copy(std::begin(s.at), std::end(s.at), item.pose.position);
        std::copy(std::begin(s.axes), std::end(s.axes), item.pose.rotation);
        item.pose.scale = s.unitsPerMetre;
        item.colourScale = s.colourScale;
        item.consoleLook = s.console ? 1 : 0;
        item.kind = s.shown == SceneryShown::lit ? 1 : s.shown == SceneryShown::unlit ? 2 : 0;
        item.partner = s.keepsPlaceOf;
        item.hasAsset = assets[i] != nullptr;
        if (assets[i])
            for (const ModelMaterialView& material : assets[i]->materials)
                item.materials.push_back({material.followsChannel, material.channel, material.channelWeight});
    }
    LightLevels frame;
    std::copy(std::begin(scene.stage.environment.lampDial), std::end(scene.stage.environment.lampDial),
              frame.lightLevels);
    frame.stageLampTables = scene.stage.lampBeam.size();
    std::vector<SceneryModel> placed;
    placeScenery(frame, items, stageLamps(scene.stage.lights), scene.sceneryDraw, models.lamps, placed);
    models.lampTables = scene.stage.lampTables;
    // Placements of one name are told apart by their order.
    std::map<std::string, uint32_t> placedOfName;
    for (const SceneryModel& m : placed) {
        FramePlacedModel& out = models.placed.emplace_back();
        out.identity = sceneryIdentity(m.name, placedOfName[m.name]++);
        PlacedModelView& view = out.view;
        view.bodyKind = identityKind(out.identity);
        view.asset = assets[m.item];
        view.name = m.name;
        view.showKind = m.showKind;
        std::copy(std::begin(m.pose.position), std::end(m.pose.position), view.position.begin());
        std::copy(std::begin(m.pose.rotation), std::end(m.pose.rotation), view.basis.begin());
        view.scale = m.pose.scale;
        view.colourScale = m.colourScale;
        view.consoleLook = m.consoleLook;
        view.drawSlot = m.drawSlot;
        view.materialTints = m.materialTints;
    }
}

} // namespace

void resolveObjectModels(SceneModels& models, const SceneResolve& scene, const SceneCapture& capture,
                         const std::vector<DrawCmd>* draws)
{
    models.placed.clear();
    models.exhausts.clear();
    models.lamps.clear();
    models.lampTables.clear();
    models.frameLamps.clear();
    models.camera = CameraSource{};
    // The reports speak of this frame alone.
    models.resolver.reports.clear();
    if (!models.catalogue || scene.captureDepth >= 4) {
        // Nothing is resolved: the trails leave no records this frame, and no world is read.
        models.resolver.hasTitleWorld = false;
        models.resolver.titleWorld = WorldBlock{};
        models.resolver.drawnAsModel.clear();
        models.resolver.placer.leftOutParts = 0;
        models.resolver.partMaskDrawn = 0;
        models.resolver.trailPuffs.clear();
        models.resolver.trailRibbons.clear();
        return;
    }
    const CaptureFrame& kept = capture.frames[scene.captureDepth];
    const WorldBlock* world = kept.hasWorld ? &kept.world : nullptr;
    const PassCamera* camera = firstPositionedCamera(scene.passCameras);

    ModelResolver::Frame frame;
    frame.catalogue = models.catalogue;
    frame.mode = objectsMode(scene.options);
    frame.axesGiven = models.catalogue->axesGiven();
    frame.axes = models.catalogue->axes();
    // Why no model can be drawn this frame, when the frame says (the backend, depth, camera).
    frame.reason = scene.modelReason;
    frame.modelLimit = scene.caps.maxModels;
    frame.cameraKnown = camera != nullptr;
    frame.frameCounter = capture.captureFrame;
    frame.pal = kept.display.pal != 0;
    frame.transforms = &kept.transforms;
    frame.objects = &kept.objects;
    frame.world = world;
    // The backend draws the trails the body models' emitters feed.
    frame.emittersOn = scene.caps.trails != 0;
    frame.effectsPlaced = !scene.options || scene.options->effectsPlaced;
    frame.liveries = !scene.options || scene.options->liveries;
    if (scene.frameGpu) {
        frame.vram = scene.frameGpu->vram.data();
        frame.vramWords = Vram::pixelCount;
    }
    frame.capture = &capture;
    frame.depth = scene.captureDepth;
    frame.draws = draws;
    frame.title = scene.title;
    frame.displayHeight = float(kept.display.height);
    if (camera) {
        frame.worldCamera = true;
        std::copy(std::begin(camera->position), std::end(camera->position), frame.cameraPosition);
        // The camera looks along its third row, world to view.
        std::copy(camera->rotation + 6, camera->rotation + 9, frame.cameraForward);
    }
    models.resolver.resolve(frame);

    models.camera = frameCamera(scene, camera, capture, draws);
    for (const FrameModel& model : models.resolver.models) {
        if (model.package.empty())
            continue;
        models.placed.push_back(placedView(model, models.catalogue->lendAsset(model.package)));
        if (model.exhausts.empty())
            continue;
        const PlacedModelView& view = models.placed.back().view;
        models.exhausts.push_back({models.placed.size() - 1, view.position, view.basis, view.scale, model.exhausts});
    }
    placeFrameScenery(models, scene);
    // Each model's self-shadow slice is fitted around its sphere.
    for (FramePlacedModel& placed : models.placed)
        boundingSphere(placed.view, placed.nodes);
    takeFrameLamps(models, scene.stage.lights);
}

} // namespace qv
