#include "render/frame/stage_take.h"

#include "core/title_module.h"
#include "render/frame/clip_triangles.h"
#include "render/frame/frame_model_poses.h"
#include "render/frame/frame_models_objects.h"
#include "render/frame/scene_resolve.h"
#include "world/ground/ground_projection.h"
#include "world/ground/terrain_stage.h"
#include "world/render_settings/renderer_options.h"
#include "world/sun/sun_radius.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qv {

namespace {

constexpr float kDegrees = 0.017453292519943295f;

// The lens of the stage's projection, moved by the display's place.
SkyRecord::DomeLens stageLens(const StageFrame& stage)
{
    SkyRecord::DomeLens lens;
    lens.present = stage.projection.present;
    lens.h = stage.projection.h;
    lens.yStretch = stage.projection.yStretch;
    lens.centre[0] = stage.projection.centre[0] + float(stage.display.x);
    lens.centre[1] = stage.projection.centre[1] + float(stage.display.y);
    return lens;
}

// The frame sun's size and world direction from the stage's own medium.
void sunFromMedium(const StageFrame& stage, const AtmoStage& atmosphere, SunLight& sun)
{
    const StageEnvironment& medium = stage.environment;
    sun.angle[0] = medium.sunHalfAngleTan > 0.0f
                       ? medium.sunHalfAngleTan
                       : sunAngularRadius(stage.sun, stage.hasSunCore ? &stage.sunCore : nullptr);
    const float recordElevation = stage.sky.sunAt[1];
    const float elevation = medium.hasSunElevation() ? medium.sunElevation
                                                     : std::max(atmosphere.sunFloor(), recordElevation);
    if (recordElevation > -999.0f) {
        const float e = elevation * kDegrees, a = stage.sky.sunAt[0] * kDegrees;
        sun.world[0] = std::cos(e) * std::sin(a);
        sun.world[1] = -std::sin(e);
        sun.world[2] = std::cos(e) * std::cos(a);
        sun.worldGiven = true;
    }
}

void projectDomes(const StageFrame& stage, StageTake& take)
{
    take.dome.clear();
    take.insetDomes.assign(stage.insets.size(), {});
    if (const FrameCamera* camera = stage.firstPlacedCamera())
        SkyRecord::projectDome(stage.sky, camera->rotation, stageLens(stage), take.dome);
    std::vector<ColouredVertex> seen;
    for (size_t i = 0; i < stage.insets.size(); ++i) {
        const StageInset& inset = stage.insets[i];
        if (!inset.camera.hasRotation)
            continue;
        SkyRecord::DomeLens lens;
        lens.present = inset.projectionPresent;
        lens.h = inset.lens;
        lens.yStretch = inset.lensYScale;
        lens.centre[0] = inset.centreX + float(stage.display.x);
        lens.centre[1] = inset.centreY + float(stage.display.y);
        SkyRecord::projectDome(stage.sky, inset.camera.rotation, lens, seen);
        const float dx = float(stage.display.x), dy = float(stage.display.y);
        clipTrianglesToRect(seen, inset.x0 + dx, inset.y0 + dy, inset.x1 + dx, inset.y1 + dy, take.insetDomes[i]);
    }
}

StageCamera skyCameraOf(const StageFrame& stage)
{
    StageCamera camera;
    const FrameCamera* placed = stage.firstPlacedCamera();
    if (!placed)
        return camera;
    camera.present = true;
    std::copy(std::begin(placed->position), std::end(placed->position), camera.position);
    std::copy(std::begin(placed->rotation), std::end(placed->rotation), camera.rotation);
    camera.lensH = placed->lensH;
    camera.lensOfx = placed->lensOfx;
    camera.lensOfy = placed->lensOfy;
    camera.message = "the stage's camera";
    return camera;
}

// Where a stage's sky lies: over its projection's area, drawn at the projection's offset,
// seen through its lens from the projection's centre.
SkyArea skyAreaOf(const StageFrame::Projection& projection)
{
    SkyArea area;
    area.valid = projection.area[2] > projection.area[0] && projection.area[3] > projection.area[1];
    if (!area.valid)
        return area;
    area.glow[0] = projection.centre[0];
    area.glow[1] = projection.centre[1];
    area.glowSize = projection.h;
    std::copy(std::begin(projection.area), std::end(projection.area), area.rect);
    std::copy(std::begin(projection.offset), std::end(projection.offset), area.offset);
    return area;
}

// The stage's projection as the ground reads it.
GroundProjection groundProjectionOf(const StageFrame::Projection& projection)
{
    GroundProjection ground;
    ground.valid = projection.present;
    ground.h = projection.h;
    ground.centreX = projection.centre[0];
    ground.centreY = projection.centre[1];
    ground.x0 = projection.area[0];
    ground.y0 = projection.area[1];
    ground.x1 = projection.area[2];
    ground.y1 = projection.area[3];
    ground.offsetX = projection.offset[0];
    ground.offsetY = projection.offset[1];
    return ground;
}

// The terrain stage's frame from the stage: its ground (asked with whether the backend draws
// the folder's structures), its first placed camera, its projection, its level and its time.
void startTerrainFrame(const StageFrame& stage, TerrainStage& terrain, bool depthAvailable, bool drawsStructures,
                       const RendererOptions* options)
{
    GroundAsk ask;
    if (stage.hasTerrain)
        ask = {stage.terrainFolder, stage.terrainName, stage.terrainHash, drawsStructures};
    terrain.beginFrame(stage.hasTerrain ? &ask : nullptr, depthAvailable, stage.noTerrain);
    const FrameCamera* placed = stage.firstPlacedCamera();
    terrain.cameraTaken = placed != nullptr;
    if (placed) {
        std::copy(std::begin(placed->rotation), std::end(placed->rotation), terrain.camera.rotation);
        std::copy(std::begin(placed->position), std::end(placed->position), terrain.camera.position);
        terrain.camera.h = int16_t(placed->lensH);
    }
    takeFrameCamera(terrain, groundProjectionOf(stage.projection));
    if (stage.groundLevelVertices != 0) {
        terrain.recordedLevel = stage.groundLevel;
        terrain.levelCount = stage.groundLevelVertices;
        terrain.levelSum = double(stage.groundLevel) * double(stage.groundLevelVertices);
    }
    terrain.frameSeconds = stage.worldClock;
    takeTitleMap(terrain, &stage, options);
}

} // namespace

void SceneResolve::takeStageGround(const StageFrame& stageFrame, bool depthAvailable)
{
    if (!terrain)
        return;
    // The title module may keep its own ground under a stage that names none.
    const bool titleGround = title && title->holdsGround(nullptr, stageFrame.frame);
    terrain->worldHasNoGround = stageFrame.noTerrain || (!stageFrame.hasTerrain && !titleGround);
    // A ground of the stage's own is the stage's to draw, whatever the title holds.
    ground.ownGround = terrain->worldHasNoGround;
    startTerrainFrame(stageFrame, *terrain, depthAvailable, caps.structures != 0, options);
    ground.requested = stageFrame.hasTerrain;
    ground.request =
        stageFrame.hasTerrain
            ? GroundAnswer{stageFrame.terrainName, stageFrame.terrainFolder, stageFrame.terrainHash, {}, {}}
            : GroundAnswer{};
    ground.requestDepth = depthAvailable;
}

void SceneResolve::takeStageFrame(const StageFrame& stageFrame, bool depthAvailable, StageTakeFor takenFor)
{
    StageTake& take = stageTake;
    ++take.taken;
    take.lastFrame = stageFrame.frame;
    // A frame of the title's state draws the world the title's last frame described, under
    // what that frame drew over it: the title's record of its frame stays.
    FrameRecord titleRecord;
    const bool titleState = stageFrame.source == StageSource::titleWorld;
    take.lastFromTitle = titleState;
    if (titleState)
        titleRecord = std::move(frameRecord);
    beginFrame();
    if (titleState)
        frameRecord = std::move(titleRecord);
    stage = stageFrame;
    // No draw of the title's is captured for the stage's frame: no star or layer of an
    // earlier frame stands in its sky.
    skyCapture.clear();
    // A game frame finds its sky among its draws; a stage's lies over its projection. A
    // stage that states none keeps the view an earlier frame's asks found.
    if (stage.projection.present)
        skyArea = skyAreaOf(stage.projection);
    holdFolderSun();
    take.objects.dropPlaced();
    // The frame draws the models the frame before it placed: they are the stage's models,
    // and their poses are carried as theirs.
    if (objectModels)
        take.models = poseModelsOf(objectModels->placed);
    if (stage.hasSky)
        stage.sky.hash = SkyRecord::hashOf(stage.sky);
    modernSky = SkyRecord{};
    skyRecordValid = stage.hasSky;
    skyRecordShape = stage.sky.shape == SkyRecord::Shape::dome ? SkyShape::dome : SkyShape::layered;

    atmosphere.setMedium(stage.environment);
    if (stage.hasSky)
        atmosphere.takeSkyRecord(&stage.sky);
    if (takenFor == StageTakeFor::frame)
        takeStageGround(stage, depthAvailable);
    // The atmosphere keeps the stage's camera as it keeps a captured frame's: a placed one
    // when it holds a medium, else any with its rotation.
    atmosphere.hasCamera = false;
    if (atmosphere.ready() && atmosphere.hasRecord) {
        const FrameCamera* camera = atmosphere.holdsEnvironment() ? stage.firstPlacedCamera() : stage.firstCamera();
        if (camera) {
            atmosphere.camera = *camera;
            atmosphere.hasCamera = true;
        }
    }
    atmosphere.frameTime = float(stage.worldClock);

    // The frame's sun, sized and turned by the stage's own medium under the advanced sky.
    take.sun = stage.hasSunLight ? stage.sun : SunLight{};
    if (options && options->skyMode == SkyMode::physical && options->sunMode == SunMode::advanced &&
        stage.environment.present)
        sunFromMedium(stage, atmosphere, take.sun);
    if (stage.hasSunLight && take.sun.worldGiven) {
        const FrameCamera* camera = stage.firstCamera();
        if (camera && stage.projection.present)
            take.sun.placeThrough(camera->rotation, stage.projection.h,
                                  float(stage.projection.offset[0]) + stage.projection.centre[0],
                                  float(stage.projection.offset[1]) + stage.projection.centre[1]);
        else
            take.sun.drawn = false;
        heldSun.take(take.sun.world, take.sun);
    }
    take.sunHeld = stage.hasSunLight;
    take.sunPlaced = stage.hasSunLight && take.sun.drawn;
    std::copy(std::begin(take.sun.centre), std::end(take.sun.centre), take.sunAt);
    if (stage.hasSunCore)
        take.sun.coreProfile = sunTally.records.find(stage.sunCore);
    if (stage.hasSunCorona)
        take.sun.coronaProfile = sunTally.records.find(stage.sunCorona);
    for (ResolvedModel& model : take.models) {
        model.sunCore = take.sun.coreProfile;
        model.sunCorona = take.sun.coronaProfile;
    }

    take.folderSun.build(options, stage, sunTally.records);

    take.hazeGiven = stage.hasHaze;
    take.haze = stage.hasHaze ? 0xFF000000u | uint32_t(stage.haze[2]) << 16 | uint32_t(stage.haze[1]) << 8 |
                                    uint32_t(stage.haze[0])
                              : 0xFF000000u;

    const FrameCamera* placed = stage.firstPlacedCamera();
    double eye[3] = {};
    if (placed)
        for (int i = 0; i < 3; ++i)
            eye[i] = double(placed->position[i]);
    take.objects.carryPoses(take.models, stage.frame, placed ? eye : nullptr);
    if (objectModels)
        takePreviousPoses(take.models, objectModels->placed);

    const bool modernSkyAsked = options && options->skyMode == SkyMode::modern;
    const bool fromGame = stage.source == StageSource::gameFrame;
    if (modernSkyAsked && stage.hasSky && stage.sky.shape == SkyRecord::Shape::dome &&
        stage.sky.domeCorners.size() >= 3 && !fromGame) {
        projectDomes(stage, take);
    } else {
        take.dome.clear();
        take.insetDomes.clear();
    }

    take.skyCamera = StageCamera{};
    take.skyFitRun = false;
    if (modernSkyAsked && skyRecordByEngine() && !fromGame) {
        take.skyCamera = skyCameraOf(stage);
        SkyCameraView view;
        view.valid = take.skyCamera.present;
        std::copy(std::begin(take.skyCamera.rotation), std::end(take.skyCamera.rotation), view.rotation);
        std::copy(std::begin(take.skyCamera.position), std::end(take.skyCamera.position), view.position);
        view.text = take.skyCamera.message;
        take.skyFitRun = fitSkyRecord(skyFit, &stage.sky, view, take.sun.worldGiven ? take.sun.world : nullptr, -1.0f);
        skyBackdrop.note = skyFit.reason;
    } else if (modernSkyAsked && options->engineSky && caps.engineSky) {
        // The engine's sky is asked for, and this stage gives it nothing to draw: say why.
        skyBackdrop.note = fromGame        ? "the frame's stage describes the game's own frame, whose sky is its own"
                           : !stage.hasSky ? "the frame's stage carries no sky record"
                                           : "the stage's sky record is a dome, which the backdrop does not draw";
    }
}

} // namespace qv
