// The frame's sun and sky elements: the body the title drew, its direction in the world,
// the audit of the title's recorded sun against it, the sun placed and coloured from the
// fitted atmosphere, and the sky's stars and layers.
#include "base/dot3.h"
#include "render/capture/capture_records.h"
#include "render/capture/scene_capture.h"
#include "render/frame/captured_vertices.h"
#include "render/frame/console_batch.h"
#include "render/frame/scene_resolve.h"
#include "world/atmosphere/atmo_fit.h"
#include "world/render_settings/renderer_options.h"
#include "world/stage/sun_light.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qv {

namespace {

constexpr float kSunDegrees = 57.2957795f;

bool fromFolderOrTitle(const StageFrame& stage)
{
    return stage.source == StageSource::stageFolder || stage.source == StageSource::titleWorld;
}

// The first of the cameras with a rotation and a position, or null.
const FrameCamera* firstPlaced(const std::vector<FrameCamera>& cameras)
{
    for (const FrameCamera& camera : cameras)
        if (camera.hasRotation && camera.hasPosition)
            return &camera;
    return nullptr;
}

} // namespace

const FrameCamera* SceneResolve::cameraByLens(float h, float centreX, float centreY) const
{
    for (const FrameCamera& camera : cameras) {
        if (!camera.hasRotation || float(camera.lensH) != h)
            continue;
        if (std::fabs(float(camera.lensOfx) / 65536.0f - centreX) <= 0.5f &&
            std::fabs(float(camera.lensOfy) / 65536.0f - centreY) <= 0.5f)
            return &camera;
    }
    return nullptr;
}

void SceneResolve::sunToWorld()
{
    SunTally& t = sunTally;
    SunLight& sun = stage.sun;
    ++t.frames;
    if (!sun.drawn)
        ++t.framesWithoutBody;
    t.lastAngle = -1.0f;
    if (!sun.drawn || !sun.lensKnown)
        return;
    const FrameCamera* camera = cameraByLens(sun.h, sun.lensOffset[0], sun.lensOffset[1]);
    if (!camera)
        return;
    const float* r = camera->rotation;
    float world[3];
    for (int i = 0; i < 3; ++i)
        world[i] = r[i] * sun.view[0] + r[3 + i] * sun.view[1] + r[6 + i] * sun.view[2];
    const float length = std::max(std::sqrt(dot3(world, world)), 1e-6f);
    for (int i = 0; i < 3; ++i)
        sun.world[i] = world[i] / length;
    sun.worldGiven = true;
    if (t.hasRecordSun) {
        t.lastAngle = std::acos(std::clamp(dot3(sun.world, t.recordSun), -1.0f, 1.0f)) * kSunDegrees;
        if (t.lastAngle > t.largestAngle) {
            t.largestAngle = t.lastAngle;
            t.largestAngleFrame = stage.frame;
        }
    }
    std::copy(sun.world, sun.world + 3, t.recordSun);
    std::copy(sun.colour, sun.colour + 3, t.recordColour);
    t.hasRecordSun = true;
}

SunLawInputs SceneResolve::sunLawInputs(const RendererOptions& frameOptions)
{
    SunLawInputs inputs;
    inputs.title = title;
    inputs.options = &frameOptions;
    inputs.engineSkyInForce = frameOptions.skyMode == SkyMode::modern && frameOptions.engineSky && caps.engineSky;
    inputs.sprites = &sunTally.records;
    inputs.stage = &stage;
    engineSky.enabled = inputs.engineSkyInForce;
    engineSky.hasDome = modernSky.shape == SkyRecord::Shape::dome && modernSky.domeCorners.size() >= 3;
    inputs.engineSky = &engineSky;
    inputs.drawnFromLaw = &sunDrawnFromLaw;
    return inputs;
}

void SceneResolve::holdSunDirection()
{
    SunLight& sun = stage.sun;
    const FrameCamera* camera = sun.drawn && sun.lensKnown ? cameraByLens(sun.h, sun.lensOffset[0], sun.lensOffset[1])
                                                           : nullptr;
    qv::holdSunDirection(heldSun, sun, sunTally.capture.primitives != 0, camera ? camera->rotation : nullptr);
}

void SceneResolve::holdFolderSun()
{
    SunTally& t = sunTally;
    t.held = stage.hasSunLight ? stage.sun : SunLight{};
    t.heldCore = stage.hasSunCore;
    t.heldCorona = stage.hasSunCorona;
    if (t.heldCore)
        t.heldCoreProfile = stage.sunCore;
    if (t.heldCorona)
        t.heldCoronaProfile = stage.sunCorona;
}

bool SceneResolve::sunFromFolder() const
{
    return titleWorld || stage.source == StageSource::stageFolder;
}

bool SceneResolve::sunBodyTakenOver() const
{
    const SunLight& held = sunTally.held;
    return !sunFromFolder() || held.drawn || held.primitives > 0;
}

void SceneResolve::noteSunBody(const SceneCapture& capture, const CaptureLink* link, const DrawCmd& cmd)
{
    sunDraws.addSunBody(cmd, spriteShapes.find(cmd).shape);
    uint32_t index = 0;
    const CaptureFrame* linked = link ? linkedFrame(capture, link->chosen[0], index) : nullptr;
    if (!linked)
        return;
    const uint32_t depth = uint32_t(linked - capture.frames.data());
    ConsoleVertex vertex;
    if (!viewVertex(capture.frames, depth, index, cmd, vertex))
        return;
    const CaptureTransform& t = linked->transforms[linked->vertices[index].transform];
    sunDraws.noteProjection(vertex.h, vertex.cx, vertex.cy, t.ofx, t.ofy);
}

void SceneResolve::fitSunBody(uint32_t width, uint32_t height, bool run)
{
    if (!run)
        return;
    SunTally& t = sunTally;
    const bool advancedSun = options && options->sunMode == SunMode::advanced;
    if (sunFromFolder() && advancedSun) {
        stage.sun = t.held;
        stage.sun.coreProfile = t.heldCore ? t.records.find(t.heldCoreProfile) : nullptr;
        stage.sun.coronaProfile = t.heldCorona ? t.records.find(t.heldCoronaProfile) : nullptr;
        return;
    }
    SunLight& sun = stage.sun;
    sun = t.capture.toSunLight(width, height);
    t.lastDistance = -1.0f;
    if (sun.drawn && sun.lensKnown && t.hasRecordSun) {
        if (const FrameCamera* camera = cameraByLens(sun.h, sun.lensOffset[0], sun.lensOffset[1])) {
            float x = 0.0f;
            float y = 0.0f;
            if (projectDirection(t.recordSun, camera->rotation, sun.h, sun.projectionCentre[0], sun.projectionCentre[1],
                                 x, y, nullptr)) {
                t.lastDistance = std::hypot(x - sun.centre[0], y - sun.centre[1]);
                ++t.checks;
                if (t.lastDistance > t.largestDistance) {
                    t.largestDistance = t.lastDistance;
                    t.largestDistanceFrame = stage.frame;
                }
            } else {
                ++t.failedChecks;
            }
        }
    }
    sunToWorld();
    holdSunDirection();
    t.held = sun;
    t.heldCore = sun.coreProfile != nullptr;
    t.heldCorona = sun.coronaProfile != nullptr;
    if (t.heldCore)
        t.heldCoreProfile = *sun.coreProfile;
    if (t.heldCorona)
        t.heldCoronaProfile = *sun.coronaProfile;

    stage.hasSunLight = sun.drawn || sun.primitives > 0;
    if (!stage.hasSunLight)
        stage.missing(StagePart::sun) = "no sun body was drawn, and none is held";
    stage.hasSunCore = sun.coreProfile != nullptr;
    stage.hasSunCorona = sun.coronaProfile != nullptr;
    if (stage.hasSunCore)
        stage.sunCore = *sun.coreProfile;
    if (stage.hasSunCorona)
        stage.sunCorona = *sun.coronaProfile;
    if (!stage.hasSunCore || !stage.hasSunCorona)
        stage.missing(StagePart::sunProfiles) = stage.hasSunLight
                                                    ? "the body's own sprites could not be fitted, so the console's "
                                                      "texels stand"
                                                    : "no sun body was drawn, so there were no sprites to fit";
}

void SceneResolve::takeFrameSun()
{
    const SunLight& body = stage.sun;
    sun.visible = body.drawn;
    sun.x = body.centre[0];
    sun.y = body.centre[1];
    sun.coreRadius = body.size[0];
    sun.glowRadius = body.size[1];
    std::copy(body.view, body.view + 3, sun.direction);
    std::copy(body.colour, body.colour + 3, sun.colour);
    frameSunBody = {body.drawn, body.centre[0], body.centre[1], sunOnScreen.deposit};
}

void SceneResolve::sunAudit(uint64_t frameNumber)
{
    SunTally& t = sunTally;
    SunLight& sun = stage.sun;
    const bool audits = options &&
                        ((options->skyMode == SkyMode::modern && skyRecordValid) ||
                         (options->skyMode == SkyMode::physical && stage.hasSky)) &&
                        sun.drawn && sun.lensKnown;
    if (audits) {
        char text[320];
        const FrameCamera* camera = cameraByLens(sun.h, sun.lensOffset[0], sun.lensOffset[1]);
        // The engine's sky draws the title's record; the advanced sky the frame's.
        const SkyRecord& record = options->skyMode == SkyMode::modern ? modernSky : stage.sky;
        const float a = record.sunAt[0];
        const float e = record.sunAt[1];
        if (!camera) {
            std::snprintf(text, sizeof text, "    sun audit (4b): %s\n", "no pose for the body's projection");
        } else if (e <= SkyRecord::sunUnstated + 1.0f) {
            std::snprintf(text, sizeof text, "    sun audit (4b): %s\n", "the record does not say its sun's elevation");
        } else {
            const float ar = a / kSunDegrees;
            const float er = e / kSunDegrees;
            const float direction[3] = {std::sin(ar) * std::cos(er), -std::sin(er), std::cos(ar) * std::cos(er)};
            float x = 0.0f;
            float y = 0.0f;
            if (!projectDirection(direction, camera->rotation, sun.h, sun.projectionCentre[0], sun.projectionCentre[1],
                                  x, y, nullptr)) {
                std::snprintf(text, sizeof text,
                              "    sun audit (4b): the record's sun is behind this frame's camera while the game "
                              "drew its body\n");
            } else {
                const float angle = sun.worldGiven
                                        ? std::acos(std::clamp(dot3(direction, sun.world), -1.0f, 1.0f)) * kSunDegrees
                                        : -1.0f;
                std::snprintf(text, sizeof text,
                              "    sun audit (4b): the record's sun (%.1f, %+.1f deg) lands %+.2f, %+.2f of the game's "
                              "pixels from its body's centre; the body's own direction %.3f deg from it\n",
                              double(a), double(e), double(x - sun.centre[0]), double(y - sun.centre[1]),
                              double(angle));
            }
        }
        t.auditText = text;
        t.auditText.pop_back();
        t.auditFrame = frameNumber;
    }

    if (!atmosphere.drawsFit())
        return;
    const AtmoConstants& k = atmosphere.constants;
    const float fitted[3] = {k.atmoSun[0], k.atmoSun[1], k.atmoSun[2]};
    std::copy(fitted, fitted + 3, t.recordSun);
    t.hasRecordSun = true;
    const bool advancedSun = options->sunMode == SunMode::advanced;
    if (sunFromFolder() && advancedSun) {
        std::copy(fitted, fitted + 3, sun.world);
        sun.worldGiven = true;
        // A game frame standing on the world's folder has the cameras the camera fit found,
        // each with its own lens; a stage handed in has its viewpoints and its projection.
        const bool own = titleWorld && stage.cameras.empty();
        const FrameCamera* camera = own ? firstPlaced(cameras) : stage.firstPlacedCamera();
        const StageFrame::Projection& p = stage.projection;
        const bool projected = own ? camera && camera->lensH != 0 : p.present;
        const float h = own && camera ? float(camera->lensH) : p.h;
        const float centreX = own && camera ? float(camera->lensOfx) / 65536.0f : p.centre[0] + float(p.offset[0]);
        const float centreY = own && camera ? float(camera->lensOfy) / 65536.0f : p.centre[1] + float(p.offset[1]);
        if (camera && projected && sun.placeThrough(camera->rotation, h, centreX, centreY)) {
            sun.lensOffset[0] = float(camera->lensOfx) / 65536.0f;
            sun.lensOffset[1] = float(camera->lensOfy) / 65536.0f;
        } else {
            sun.drawn = false;
        }
    } else if (!fromFolderOrTitle(stage) && sun.drawn && sun.lensKnown && advancedSun) {
        if (const FrameCamera* camera = cameraByLens(sun.h, sun.lensOffset[0], sun.lensOffset[1])) {
            const float centre[2] = {sun.projectionCentre[0], sun.projectionCentre[1]};
            std::copy(fitted, fitted + 3, sun.world);
            sun.worldGiven = true;
            sun.placeThrough(camera->rotation, sun.h, centre[0], centre[1]);
        }
    }
    if (advancedSun && sun.h > 0.0f) {
        sun.angle[0] = k.atmoSolar[1];
        sun.size[0] = sun.h * sun.angle[0];
    }
    if (options->skySun) {
        const Rgb through = sunPathTransmittance(atmosphere.model, k.atmoCam[0], 24);
        const float largest = std::max({through[0], through[1], through[2], 1e-6f});
        for (int c = 0; c < 3; ++c)
            sun.colour[c] = t.recordColour[c] = through[size_t(c)] / largest;
    }
}

void SceneResolve::skyLayers()
{
    // The glow's radius, its inner and outer radii, its falloff and its weight.
    const SkyGlow glow{skyTuning[0], skyTuning[1], skyTuning[2], skyTuning[3], skyTuning[4]};
    const float scale = options ? options->skyStars : 1.0f;
    const float share = options ? options->skyBlend : 0.0f;
    stage.hasSkyElements = sortSkyLayers(skyCapture.depths.spans, skyCapture.stars, glow, scale, share,
                                         stage.skyElements);
    skyStage.take(stage.skyElements, skyCapture.depths);
    if (!stage.hasSkyElements)
        stage.missing(StagePart::skyElements) = "this frame drew no stars, no bank and no cloud layer";
}

} // namespace qv
