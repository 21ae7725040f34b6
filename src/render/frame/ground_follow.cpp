#include "render/frame/ground_follow.h"

#include "render/capture/pass_camera.h"
#include "render/frame/scene_resolve.h"
#include "render/sky/fog.h"
#include "world/ground/terrain_stage.h"
#include "world/render_settings/renderer_options.h"
#include "world/stage/stage_frame.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <algorithm>

namespace qv {

namespace {

bool groundMode(const RendererOptions* options)
{
    return options && (options->terrainMode == TerrainMode::advanced || options->terrainMode == TerrainMode::modern);
}

} // namespace

void takeTitleMap(TerrainStage& stage, const StageFrame* record, const RendererOptions* options)
{
    stage.repeatOffsets.clear();
    const bool follows = groundMode(options) && !stage.worldHasNoGround && record;
    stage.titleMapHanded = follows && record->hasTitleMap;
    if (!follows)
        return;
    if (stage.titleMapHanded && stage.titleMap != record->titleMap)
        stage.titleMap = record->titleMap;
    for (const std::array<double, 3>& offset : record->groundRepeats)
        stage.repeatOffsets.push_back({offset[0], offset[1], offset[2]});
}

void takeGroundFrame(SceneResolve& scene, uint64_t frameNumber)
{
    TerrainStage& stage = *scene.terrain;
    stage.frameSeconds = double(frameNumber % 100000) / 60.0;
    stage.cameraTaken = false;
    const PassCamera* camera = firstPositionedCamera(scene.passCameras);
    if (!groundMode(scene.options) || stage.worldHasNoGround || !camera)
        return;
    std::copy(std::begin(camera->rotation), std::end(camera->rotation), stage.camera.rotation);
    std::copy(std::begin(camera->position), std::end(camera->position), stage.camera.position);
    stage.camera.h = int16_t(camera->lensH);
    stage.cameraTaken = true;
}

GroundFrameSky groundFrameSky(const SceneResolve& scene, const FogBand& band, float internalScale)
{
    GroundFrameSky sky;
    const AtmoStage& atmosphere = scene.atmosphere;
    sky.live = atmosphere.ready();
    if (sky.live) {
        std::copy(atmosphere.constants.atmoSun.begin(), atmosphere.constants.atmoSun.begin() + 3, sky.sun);
        std::copy(atmosphere.sunColour.begin(), atmosphere.sunColour.end(), sky.sunColour);
        sky.environment = atmosphere.holdsEnvironment();
        sky.surfaceGain = atmosphere.medium.surfaceGain;
        sky.stageSunElevation = atmosphere.medium.sunElevation;
        std::array<float, 27> ambient{};
        sky.skyReady = atmosphere.skyIrradiance(ambient);
        for (size_t i = 0; i < 9; ++i)
            for (size_t c = 0; c < 3; ++c)
                sky.sky[i][c] = ambient[i * 3 + c];
        sky.tableGeneration = uint32_t(atmosphere.fitsAdopted);
        sky.gamma = atmosphere.fit.params.gamma;
        sky.planetRadius = atmosphere.fit.params.planetRadius;
    }
    sky.hasFallbackSun = scene.heldSun.held;
    std::copy(std::begin(scene.heldSun.direction), std::end(scene.heldSun.direction), sky.fallbackSun);
    if (band.applies()) {
        sky.fog = band.shaderConstants();
        sky.fogColour = band.colour();
    }
    // The tile ground drops chunks wholly in the full fog unless the title's own ground
    // reaches them.
    sky.tileFog.fullDepth = band.applies() ? band.fullDepth() : 0;
    sky.tileFog.reach = band.applies() && band.titleBand ? std::max(band.titleReach, 0.0f) : 0;
    sky.tileFog.radial = band.radial();
    sky.time = float(scene.terrain->frameSeconds);
    sky.internalScale = internalScale;
    return sky;
}

void followGround(SceneResolve& scene, float internalScale)
{
    TerrainStage& stage = *scene.terrain;
    GroundFollowState& follow = scene.groundFollow;
    const RendererOptions* options = scene.options;
    // A stage folder's view that carries its own level hands it over as a recorded level.
    const bool folderView = scene.titleWorld;
    const bool folderLevel = folderView && scene.stage.groundLevelVertices != 0;
    if (folderLevel) {
        stage.recordedLevel = scene.stage.groundLevel;
        stage.levelCount = scene.stage.groundLevelVertices;
        stage.levelSum = double(scene.stage.groundLevel) * double(scene.stage.groundLevelVertices);
        follow.levelMean = scene.stage.groundLevel;
        follow.levelCount = scene.stage.groundLevelVertices;
    }

    // A folder's recorded view keeps the projection and level its frame handed over.
    if (!folderView) {
        GroundProjection& p = follow.projection;
        p.valid = stage.projectionStated;
        p.h = float(stage.h);
        p.scale = 1;
        p.centreX = stage.centreX;
        p.centreY = stage.centreY;
        p.x0 = stage.x0, p.y0 = stage.y0, p.x1 = stage.x1, p.y1 = stage.y1;
        p.offsetX = stage.offsetX, p.offsetY = stage.offsetY;
        follow.levelCount = stage.levelCount;
        follow.levelMean = stage.levelCount != 0 ? float(stage.levelSum / stage.levelCount) : 0.0f;
    }

    follow.noProjection = nullptr;
    if (!follow.projection.valid) {
        if (!groundMode(options))
            follow.noProjection = "modern.terrain is console or off, so nothing read a projection off the frame";
        else if (stage.worldHasNoGround)
            follow.noProjection = "this world holds no ground, so nothing read a projection off the frame";
        else
            follow.noProjection = "no ground primitive was replaced, so none stated a projection";
    }

    const bool folderBand = options && options->terrainMode == TerrainMode::modern && scene.folderBand;
    stage.prepareFrame(groundFrameSky(scene, folderBand ? scene.folderFog : scene.fog, internalScale));

    // The ground's sea level is the atmosphere's surface, and the camera is placed over it.
    if (stage.set && stage.ground && stage.ground->built) {
        const float units = stage.set->units > 0 ? stage.set->units : 0.2028f;
        const float seaLevel = units * stage.ground->seaLevel;
        AtmoStage& atmosphere = scene.atmosphere;
        atmosphere.surfaceHeight = seaLevel;
        atmosphere.constants.atmoSurface[0] = seaLevel;
        atmosphere.constants.placeCamera(atmosphere.constants.atmoCam[0]);
    }
}

} // namespace qv
