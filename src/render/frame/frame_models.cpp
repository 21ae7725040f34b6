#include "render/frame/frame_models.h"

#include "base/frame_change.h"
#include "console/draw_cmd.h"
#include "core/scene_parts.h"
#include "core/title_module.h"
#include "render/capture/camera_fit.h"
#include "render/capture/scene_capture.h"
#include "render/frame/frame_cameras.h"
#include "render/frame/frame_model_poses.h"
#include "render/frame/frame_models_objects.h"
#include "render/frame/scene_resolve.h"
#include "world/render_settings/renderer_options.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace qv {

namespace {

// The rotation's vertical stretch (the second row's scale alone), which the model's view
// takes as its scale.
float verticalStretchOf(const CaptureTransform& t)
{
    Rows3 rows;
    for (size_t r = 0; r < 3; ++r)
        for (size_t c = 0; c < 3; ++c)
            rows[r][c] = double(t.rotation[3 * r + c]);
    return float(verticalStretch(rows));
}

// The atmosphere keeps the frame's world camera while it is asked and the title named a
// sky record: a positioned one when it runs a prepared atmosphere, else any valid one.
void takeCamera(AtmoStage& atmosphere, const std::vector<PassCamera>& cameras)
{
    atmosphere.hasCamera = false;
    const RendererOptions* options = atmosphere.options;
    if (!options || options->skyMode != SkyMode::physical || !atmosphere.hasRecord)
        return;
    const PassCamera* camera = atmosphere.medium.present ? firstPositionedCamera(cameras) : firstValidCamera(cameras);
    if (!camera)
        return;
    atmosphere.camera = frameCameraOf(*camera);
    atmosphere.hasCamera = true;
}

// The atmosphere's frame, once its camera is chosen: refitted with the stage's sun, then
// told what of it is ready.
void stepAtmosphere(SceneResolve& scene)
{
    AtmoStage& sky = scene.atmosphere;
    const SunLight& sun = scene.stage.sun;
    sky.refit(sun.worldGiven ? sun.world : nullptr, nullptr, int32_t(scene.stage.frame % 100000));
    sky.noteReadiness();
}

// The title's objects and the stage's scenery placed as models, with the poses they were
// drawn at the frame drawn before, seen from the frame's positioned camera.
void placeObjectModels(SceneResolve& scene, const SceneCapture& capture, const std::vector<DrawCmd>* draws)
{
    if (!scene.objectModels)
        return;
    resolveObjectModels(*scene.objectModels, scene, capture, draws);
    const PassCamera* camera = firstPositionedCamera(scene.passCameras);
    double eye[3] = {};
    if (camera)
        std::copy(std::begin(camera->position), std::end(camera->position), eye);
    carryModelPoses(scene.stageTake.objects, scene.objectModels->placed, scene.stage.frame, camera ? eye : nullptr);
}

bool groundHeld(const GroundState& ground)
{
    return (ground.kind == GroundKind::terrain || ground.kind == GroundKind::tileSet) && ground.requested;
}

void takeCamera(GroundState& ground, const std::vector<PassCamera>& cameras)
{
    ground.hasCamera = false;
    const PassCamera* camera = firstPositionedCamera(cameras);
    if (!groundHeld(ground) || !camera)
        return;
    ground.camera = *camera;
    ground.hasCamera = true;
}

bool frameHoldsObjects(const CaptureFrame& frame)
{
    return std::any_of(frame.transforms.begin(), frame.transforms.end(),
                       [](const CaptureTransform& t) { return t.object >= 0; });
}

// Draws that draw a title object: a link whose chosen records in the frame name an
// object's transform, when the link is linked or all its records there do.
void markObjectDraws(SceneResolve& scene, const SceneCapture& capture, size_t count)
{
    const CaptureFrame& frame = capture.frames[scene.captureDepth];
    if (!frameHoldsObjects(frame))
        return;
    for (const CaptureLink& link : capture.lastLinks) {
        if (link.command >= count || link.count == 0)
            continue;
        uint32_t inFrame = 0, objects = 0;
        for (uint32_t i = 0; i < std::min<uint32_t>(link.count, 4); ++i) {
            uint32_t index = 0;
            if (linkedFrame(capture, link.chosen[i], index) != &frame || index >= frame.vertices.size())
                continue;
            ++inFrame;
            const uint32_t transform = frame.vertices[index].transform;
            objects += transform < frame.transforms.size() && frame.transforms[transform].object >= 0 ? 1 : 0;
        }
        if (objects > 0 && (link.linked || objects == inFrame))
            scene.drawsObject[link.command] = 1;
    }
}

void markCommandParts(SceneResolve& scene, const SceneCapture& capture, const std::vector<DrawCmd>& draws)
{
    for (size_t i = 0; i < draws.size(); ++i) {
        const DrawCmd& cmd = draws[i];
        const uint32_t writer = cmd.sourceAddress != 0 ? capture.lastWriter(cmd.sourceAddress) : 0;
        if (writer == 0)
            continue;
        const int part = scene.title->routineKindAt(writer);
        if (part >= 1 && part <= 21 && partGroup(uint32_t(part)) != uint8_t(PartGroup::object))
            scene.commandPart[i] = uint8_t(part);
    }
}

bool drawsModernWorld(const RendererOptions* options)
{
    return options && (options->sunMode != SunMode::game || options->skyMode != SkyMode::game ||
                       options->terrainMode != TerrainMode::game);
}

// The first command before the viewport's, in its drawing area, whose part is of the sky.
uint32_t firstSkyDraw(const SceneResolve& scene, const std::vector<DrawCmd>& draws, uint32_t viewportDraw)
{
    const DrawCmd& view = draws[viewportDraw];
    for (uint32_t i = 0; i < viewportDraw; ++i) {
        const DrawCmd& cmd = draws[i];
        if (cmd.kind == DrawCmd::vramWrite || cmd.areaX1 != view.areaX1 || cmd.areaY1 != view.areaY1)
            continue;
        const int part = scene.title ? scene.title->partOfDraw(cmd) : 0;
        if (part > 0 && partGroup(uint32_t(part)) == uint8_t(PartGroup::sky))
            return i;
    }
    return viewportDraw;
}

// The title's sky lies behind the whole of its world: the drawing area its world is drawn
// through, at that area's corner, seen through the world's projection (its centre within the
// area and its distance), from which the sky's programs find each pixel's ray.
SkyArea skyAreaOf(const WorldViewport& viewport)
{
    SkyArea area;
    area.valid = viewport.width > 0 && viewport.height > 0;
    area.glow[0] = viewport.centreX;
    area.glow[1] = viewport.centreY;
    area.glowSize = viewport.lens;
    area.rect[2] = viewport.width;
    area.rect[3] = viewport.height;
    area.offset[0] = viewport.left;
    area.offset[1] = viewport.top;
    return area;
}

// Where among the draws the stage's scenery goes: after the gradient, at the first draw of a
// part the world's models stand for; or why it cannot be placed this frame.
void findSceneryPlace(SceneResolve& scene, const std::vector<DrawCmd>& draws)
{
    const PassCamera* camera = firstPositionedCamera(scene.world.cameras);
    if (scene.world.viewport.valid && camera) {
        uint32_t first = noDraw, gradientEnd = 0;
        for (uint32_t i = 0; i < draws.size(); ++i) {
            const DrawCmd& cmd = draws[i];
            int part = scene.title ? scene.title->partOfDraw(cmd) : 0;
            if (part <= 0)
                part = i < scene.commandPart.size() ? scene.commandPart[i] : 0;
            const ScenePart* row = part >= 1 && part <= 21 ? partRow(uint32_t(part)) : nullptr;
            if (row && row->layer == SkyLayer::gradient)
                gradientEnd = i + 1;
            if (first == noDraw && cmd.kind != DrawCmd::vramWrite && !scene.drawsObject[i] && row &&
                scene.partInModels(uint32_t(part)))
                first = i;
        }
        if (first == noDraw) {
            const auto last = std::find_if(draws.begin(), draws.end(),
                                           [&](const DrawCmd& cmd) { return cmd.sequence == scene.worldLastDraw; });
            first = last == draws.end() ? 0 : uint32_t(last - draws.begin());
            gradientEnd = 0;
        }
        scene.sceneryDraw = std::max(first, gradientEnd);
        ++scene.sceneryPlaced;
        return;
    }
    ++scene.sceneryMissed;
    scene.sceneryMissFrame = scene.world.frameNumber;
    if (scene.world.cameras.empty())
        scene.sceneryMiss = scene.world.cameraText.empty() ? "the frame has no camera" : scene.world.cameraText;
    else
        scene.sceneryMiss = camera ? "the world camera's pass gave no projection"
                                   : "no camera of the frame has a position";
}

void fitSkyCamera(SceneResolve& scene)
{
    const RendererOptions* options = scene.options;
    if (!options || options->skyMode != SkyMode::modern || !options->engineSky || !scene.caps.engineSky) {
        scene.skyFit.view.valid = false;
        return;
    }
    // The sky turns with the frame's first camera; a camera without a position of its own
    // stands where the camera the frame's depth and models are drawn from stands.
    SkyCameraView view;
    const PassCamera* camera = firstValidCamera(scene.passCameras);
    const PassCamera* depthCamera = firstPositionedCamera(scene.passCameras);
    if (camera && (camera->hasPosition || depthCamera)) {
        view.valid = true;
        std::copy(std::begin(camera->rotation), std::end(camera->rotation), view.rotation);
        const PassCamera& standing = camera->hasPosition ? *camera : *depthCamera;
        std::copy(std::begin(standing.position), std::end(standing.position), view.position);
        view.text = camera->hasPosition ? "the title's camera" : "the title's rotation, the depth camera's position";
    }
    const bool usable = scene.skyRecordValid;
    fitSkyRecord(scene.skyFit, usable ? &scene.modernSky : nullptr, view, nullptr, -1.0f);
    scene.skyBackdrop.note = scene.skyFit.reason;
}

// The draws the frame's models now draw are hidden, so the builder leaves the console's own
// triangles of a replaced object out; the parts the models draw themselves (their exhausts
// and the glows and smoke of their emitters) are the world's parts of the frame.
void hideModelDraws(SceneResolve& scene, const std::vector<DrawCmd>* draws)
{
    scene.hiddenMarks.assign(draws ? draws->size() : 0, 0);
    scene.worldInsertion = noDraw;
    scene.modelClass.clear();
    scene.worldParts = 0;
    scene.exhaustLeftOut = 0;
    if (!draws || !scene.objectModels)
        return;
    const ModelResolver& resolver = scene.objectModels->resolver;
    if (resolver.firstDrawSlot < draws->size())
        scene.worldInsertion = (*draws)[resolver.firstDrawSlot].sequence;
    for (size_t i = 0; i < std::min(resolver.commandPart.size(), draws->size()); ++i) {
        const uint32_t sequence = (*draws)[i].sequence;
        if (resolver.commandPart[i] == 0)
            continue;
        if (sequence >= scene.modelClass.size())
            scene.modelClass.resize(size_t(sequence) + 1, 0);
        scene.modelClass[sequence] = resolver.commandPart[i];
    }
    scene.worldParts = resolver.placer.leftOutParts | resolver.partMaskDrawn;
    const std::vector<uint8_t>& drawn = resolver.drawnAsModel;
    for (size_t i = 0; i < std::min(drawn.size(), draws->size()); ++i) {
        if (!drawn[i])
            continue;
        const uint32_t sequence = (*draws)[i].sequence;
        if (sequence >= scene.hiddenMarks.size())
            scene.hiddenMarks.resize(size_t(sequence) + 1, 0);
        scene.hiddenMarks[sequence] = 1;
    }
}

} // namespace

uint32_t SceneResolve::cameraView(const SceneCapture& capture, const std::vector<DrawCmd>& draws,
                                  const PassCamera* camera, WorldViewport& viewport) const
{
    if (!camera)
        return noDraw;
    for (const CaptureLink& link : capture.lastLinks) {
        if (!link.linked || link.command >= draws.size())
            continue;
        uint32_t index = 0;
        const CaptureFrame* frame = linkedFrame(capture, link.chosen[0], index);
        if (!frame || index >= frame->vertices.size())
            continue;
        const CaptureVertex& vertex = frame->vertices[index];
        if (vertex.transform >= frame->transforms.size())
            continue;
        const CaptureTransform& t = frame->transforms[vertex.transform];
        // The camera of the frame's list for the vertex's projection must be the one given.
        const auto own = std::find_if(passCameras.begin(), passCameras.end(), [&](const PassCamera& c) {
            return c.valid && c.lensH == t.h && c.offsetX == t.ofx && c.offsetY == t.ofy;
        });
        if (own == passCameras.end() || &*own != camera)
            continue;
        const DrawCmd& cmd = draws[link.command];
        viewport = WorldViewport{};
        viewport.valid = true;
        viewport.lens = float(t.h);
        viewport.scale = verticalStretchOf(t);
        // The projection's centre where its vertices land in video memory (the title's OFX and
        // OFY moved by the drawing offset), from the drawing area's corner.
        viewport.centreX = float(cmd.offsetX) + float(t.ofx) / 65536.0f - float(cmd.areaX1);
        viewport.centreY = float(cmd.offsetY) + float(t.ofy) / 65536.0f - float(cmd.areaY1);
        viewport.width = cmd.areaX2 - cmd.areaX1;
        viewport.height = cmd.areaY2 - cmd.areaY1;
        viewport.left = cmd.areaX1;
        viewport.top = cmd.areaY1;
        return link.command;
    }
    return noDraw;
}

void resolveFrameModels(SceneResolve& scene, const SceneCapture& capture, const std::vector<DrawCmd>* draws)
{
    const RendererOptions* options = scene.options;
    const size_t count = draws ? draws->size() : 0;
    scene.captureDepth = capture.linkedDepth();
    scene.passOverride = PassOverride{};
    scene.worldViewport = WorldViewport{};
    scene.world.viewport = WorldViewport{};
    scene.skyArea = SkyArea{};
    scene.sceneryDraw = noDraw; // no place for the scenery until this frame finds one

    scene.linkedDraws.assign(count, 0);
    for (const CaptureLink& link : capture.lastLinks)
        if (link.linked && link.command < count)
            scene.linkedDraws[link.command] = 1;
    scene.drawsObject.assign(count, 0);
    if (draws && options && options->terrainMode != TerrainMode::game && scene.captureDepth < 4)
        markObjectDraws(scene, capture, count);
    scene.commandPart.assign(count, 0);
    if (draws && scene.title && drawsModernWorld(options))
        markCommandParts(scene, capture, *draws);

    scene.world.frameNumber = scene.stage.frame;
    if (scene.captureDepth == 4) {
        scene.passCameras.clear();
        takeCamera(scene.atmosphere, scene.passCameras);
        stepAtmosphere(scene);
        takeCamera(scene.ground, scene.passCameras);
        scene.world.cameras.clear();
        scene.cameras.clear();
        scene.world.captureDepth = 4;
        // A frame that drew only what no camera placed (a menu's pictures, its text) did draw:
        // it is said so, not that it drew nothing.
        scene.world.cameraText = count == 0 ? "this frame drew nothing, so it has no camera"
                                            : "this frame drew nothing through a camera, so it has no camera";
        scene.modelReason = nullptr;
        // The frame places no model, and carries no pose: the poses of the frame drawn last
        // stay for the next frame the title draws its models in.
        if (scene.objectModels)
            resolveObjectModels(*scene.objectModels, scene, capture, draws);
        hideModelDraws(scene, draws);
        return;
    }

    const CaptureFrame& frame = capture.frames[scene.captureDepth];
    CameraFit::passCameras(frame, scene.passCameras);
    CameraFit::takeTitlePositions(scene.passCameras);
    scene.takeTitleCamera(frame);
    if (!scene.passCameras.empty() && !scene.passCameras.front().hasPosition)
        CameraFit::solve(frame, scene.passCameras.front());
    takeCamera(scene.atmosphere, scene.passCameras);
    stepAtmosphere(scene);
    takeCamera(scene.ground, scene.passCameras);
    scene.world.cameras = scene.passCameras;
    frameCamerasOf(scene.passCameras, scene.cameras);
    scene.world.captureDepth = scene.captureDepth;
    scene.world.cameraText.clear();

    const bool worldDrawn = draws && (scene.titleWorld || scene.folderGround || scene.ownModels);
    const bool depth = options && options->depth;
    const PassCamera* positioned = firstPositionedCamera(scene.passCameras);
    uint32_t viewportDraw = noDraw;
    if (worldDrawn || (depth && draws)) {
        viewportDraw = scene.cameraView(capture, *draws, positioned, scene.worldViewport);
        if (!positioned && depth) {
            scene.cameraView(capture, *draws, firstValidCamera(scene.passCameras), scene.worldViewport);
            viewportDraw = noDraw;
        }
    }
    if (scene.worldViewport.valid) {
        scene.ground.screenOrigin[0] = scene.worldViewport.left;
        scene.ground.screenOrigin[1] = scene.worldViewport.top;
    } else if (draws) {
        const auto link = std::find_if(capture.lastLinks.begin(), capture.lastLinks.end(),
                                       [&](const CaptureLink& l) { return l.linked && l.command < count; });
        if (link != capture.lastLinks.end()) {
            scene.ground.screenOrigin[0] = (*draws)[link->command].areaX1;
            scene.ground.screenOrigin[1] = (*draws)[link->command].areaY1;
        }
    }
    if (worldDrawn && viewportDraw != noDraw) {
        scene.world.viewport = scene.worldViewport;
        // The extras go among the draws by their sequence numbers.
        scene.worldLastDraw = (*draws)[viewportDraw].sequence;
        scene.worldFirstDraw = (*draws)[firstSkyDraw(scene, *draws, viewportDraw)].sequence;
        scene.skyArea = skyAreaOf(scene.worldViewport);
    }

    if (scene.passCameras.empty())
        scene.world.cameraText = "no pass of this frame yielded a pose";

    scene.modelReason = nullptr;
    if (draws) {
        if (scene.caps.maxModels == 0)
            scene.modelReason = "this backend draws no models (SceneResolve::Caps::maxModels)";
        else if (!depth)
            scene.modelReason = "modern.depth is off: a model is drawn into the scene's depth";
        else if (!positioned || positioned->lensH == 0)
            scene.modelReason = "the frame's depth has no camera to project a model by";
    }

    if (scene.ownModels && draws)
        findSceneryPlace(scene, *draws);

    fitSkyCamera(scene);
    placeObjectModels(scene, capture, draws);
    hideModelDraws(scene, draws);
}

} // namespace qv
