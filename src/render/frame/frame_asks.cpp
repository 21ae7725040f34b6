// The frame's asks to the title and to the stage folders it names: the world's folder,
// the depth cue, haze, fog band, display rectangle and time; the sky record; the ground;
// the camera the title rebuilt for the frame.
#include "core/title_frame_answers.h"
#include "core/title_module.h"
#include "render/capture/scene_capture.h"
#include "render/frame/scene_resolve.h"
#include "world/ground/terrain_stage.h"
#include "world/render_settings/renderer_options.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr const char* noCue = "no frame in the capture's history programmed a complete depth cue";

// The depth cue of the newest kept frame whose settled law reaches a complete depth.
void chooseDepthCue(const std::array<CaptureFrame, 4>& frames, StageFrame& stage)
{
    for (const CaptureFrame& frame : frames) {
        const DepthCueHistory& history = frame.cueHistory;
        uint64_t total = 0;
        for (const DepthCue& law : history.setups)
            total += law.uses;
        if (total == 0)
            continue;
        const DepthCue law = history.settle();
        if (law.depthAt(4096) == 0)
            continue;
        stage.ramp[0] = law.dqa;
        stage.ramp[1] = law.dqb;
        stage.rampH = law.h;
        std::copy(std::begin(law.farColour), std::end(law.farColour), stage.rampFar);
        stage.rampEvents = law.uses;
        stage.rampShare = double(law.uses) / double(total);
        stage.rampDistinct = uint32_t(history.rampCount());
        stage.rampOverflow = history.evictedUses != 0;
        stage.hasRamp = true;
        return;
    }
    if (!stage.hasRamp)
        stage.missing(StagePart::ramp) = noCue;
}

bool skyAdvanced(const RendererOptions* options)
{
    return options && options->skyMode == SkyMode::physical;
}

bool terrainModern(const RendererOptions* options)
{
    return options && options->terrainMode == TerrainMode::modern;
}

bool terrainAsked(const RendererOptions* options)
{
    return options && (options->terrainMode == TerrainMode::modern || options->terrainMode == TerrainMode::advanced);
}

uint32_t opaqueColour(uint8_t red, uint8_t green, uint8_t blue)
{
    return 0xFF000000u | uint32_t(blue) << 16 | uint32_t(green) << 8 | red;
}

} // namespace

const StageFrame* SceneResolve::folderStage(const std::string& name)
{
    if (name != folderLookup.name) {
        folderLookup.name = name;
        folderLookup.stage.reset();
        folderLookup.found = false;
    }
    if (!folderLookup.stage) {
        std::string reason;
        folderLookup.stage = folders ? folders->stageOf(name, reason) : nullptr;
        folderLookup.found = folderLookup.stage != nullptr;
        folderLookup.reason = folderLookup.found ? std::string() : reason;
    }
    return folderLookup.stage.get();
}

float SceneResolve::askTitleFrame(const SceneCapture* capture, const Gpu* gpu, uint64_t frameSerial,
                                  const std::array<int32_t, 4>& display, bool depth24)
{
    stage = StageFrame{};
    takesStageBand = false;
    frameGpu = gpu;
    bus = capture ? capture->bus : nullptr;
    titleAsked = bus && title;
    titleWorld = folderGround = ownModels = noGroundFolder = false;
    // Whether this frame draws the world and whether it drew a sky gradient are its own.
    worldDrawnFrame = -1;
    gradientSeen = false;
    folderLookup.reason.clear();

    std::string worldFolder;
    const bool namedWorld = titleAsked && title->worldStage(*bus, worldFolder) && !worldFolder.empty();
    if (skyAdvanced(options) && namedWorld) {
        const StageFrame* folder = folderStage(worldFolder);
        if (folder && folder->environment.present && folder->hasSky) {
            stage = *folder;
            stage.missingWhy = {};
            stage.cameras.clear();
            stage.projection = StageFrame::Projection{};
            titleWorld = true;
            holdFolderSun();
            noGroundFolder = folder->noTerrain;
            ownModels = !folder->scenery.empty();
        }
    }
    if (!titleAsked)
        stage.environment = atmosphere.medium;

    // A folder's own ground is the frame's whichever ground is asked for, the built one or the
    // tiles: a title that names it (and holds none of its own) would else have it built and
    // never drawn. Its models come with the tile ground alone.
    if (!titleWorld && terrainAsked(options)) {
        const std::string name = titleAsked ? (namedWorld ? worldFolder : std::string()) : skyRecordFolder;
        if (!name.empty()) {
            if (const StageFrame* folder = folderStage(name)) {
                if (folder->hasTerrain) {
                    stage.terrainName = folder->terrainName;
                    stage.terrainFolder = folder->terrainFolder;
                    stage.terrainHash = folder->terrainHash;
                    stage.hasTerrain = true;
                    stage.groundLevel = folder->groundLevel;
                    stage.groundLevelVertices = folder->groundLevelVertices;
                    folderGround = true;
                } else if (folder->noTerrain) {
                    stage.noTerrain = true;
                    noGroundFolder = true;
                }
            }
            // Looked up again either way, so that a folder's reading starts.
            const StageFrame* folder = folderStage(name);
            if (titleAsked && terrainModern(options) && folder && !folder->scenery.empty()) {
                stage.scenery = folder->scenery;
                stage.lights = folder->lights;
                // What the lights' codes and table numbers point into.
                stage.lampBeam = folder->lampBeam;
                stage.lampBeamTilt = folder->lampBeamTilt;
                stage.lampTables = folder->lampTables;
                ownModels = true;
            }
        }
    }
    // A world folder's own ground is the stage's to draw, whatever the title holds.
    if ((titleWorld || folderGround) && stage.hasTerrain)
        ground.titleHoldsNoGround = ground.ownGround = false;

    stage.source = StageSource::gameFrame;
    stage.frame = frameSerial;

    if (capture)
        chooseDepthCue(capture->frames, stage);
    else
        stage.missing(StagePart::ramp) = noCue;

    if (title && bus) {
        stage.hasHaze = title->hazeColour(*bus, stage.haze[0], stage.haze[1], stage.haze[2]);
        if (!stage.hasHaze)
            stage.missing(StagePart::hazeColour) = "the title named no haze colour this frame";
    } else {
        stage.missing(StagePart::hazeColour) = title ? "the title named no haze colour this frame"
                                                     : "no title module to name a haze colour";
    }

    if (title) {
        TitleFogBand band;
        stage.hasFogBand = title->fogBand(band);
        if (stage.hasFogBand) {
            stage.fogBand = {band.start, band.end, band.curve, band.radial, band.metricStated, band.ownColour};
            stage.groundReach = band.reach;
        } else {
            stage.missing(StagePart::fogBand) = "the title suggests no band for its fog";
        }
    } else {
        stage.missing(StagePart::fogBand) = "no title module to suggest a band";
    }

    const int32_t width = display[2] - display[0], height = display[3] - display[1];
    stage.display.present = width != 0 && height != 0;
    stage.display.x = display[0];
    stage.display.y = display[1];
    stage.display.width = uint32_t(width);
    stage.display.height = uint32_t(height);
    stage.display.depth24 = depth24;
    if (!stage.display.present)
        stage.missing(StagePart::display) = "the host stated no display rectangle";

    const float time = float(frameSerial % 100000) / 60.0f;
    stage.worldClock = time;
    return time;
}

void SceneResolve::askSkyRecord()
{
    SkyRecord local;
    const SkyRecord* d = nullptr;
    if (titleWorld) {
        d = stage.hasSky ? &stage.sky : nullptr;
    } else if (skyAdvanced(options) && title && bus && title->skyDome(0, *bus, local)) {
        d = &local;
    }

    if (!titleWorld) {
        StageEnvironment environment = stage.environment;
        if (d && title && !titleAsked) {
            std::string name;
            const StageFrame* folder = title->skyRecordStage(*d, name) ? folderStage(name) : nullptr;
            if (folder && folder->environment.present) {
                environment = folder->environment;
                if (folder->hasSky) {
                    local = folder->sky;
                    d = &local;
                }
            } else {
                environment = StageEnvironment{};
            }
        }
        stage.environment = environment;
    }

    atmosphere.setMedium(stage.environment);
    atmosphere.hasRecord = d != nullptr;
    if (d)
        atmosphere.record = *d;

    skyRecordValid = false;
    if (options && options->skyMode == SkyMode::modern && options->engineSky && caps.engineSky) {
        if (d) {
            modernSky = *d;
            skyRecordValid = true;
        } else if (!titleWorld && title && bus) {
            skyRecordValid = title->skyDome(0, *bus, modernSky);
        }
    }

    if (!titleAsked && terrainModern(options) && title) {
        SkyRecord asked;
        const SkyRecord* record = d ? d : skyRecordValid ? &modernSky : nullptr;
        if (!record && bus && title->skyDome(0, *bus, asked))
            record = &asked;
        if (record) {
            std::string name;
            skyRecordFolder = title->skyRecordStage(*record, name) ? name : std::string();
        }
    }

    stage.hasSky = d != nullptr;
    if (d && d != &stage.sky)
        stage.sky = *d;
    if (d)
        stage.missing(StagePart::skyRecord) = "";
    else if (skyAdvanced(options))
        stage.missing(StagePart::skyRecord) = title ? "the title named no sky record this frame"
                                                    : "no title module to name a sky record";
    else
        stage.missing(StagePart::skyRecord) = "modern.sky is not advanced, so no record was asked for";

    skyFillColour = 0xFF000000u;
    skyFillFromTitle = false;
    if (options && options->skyMode == SkyMode::none) {
        if (options->skyColour >= 0) {
            const uint32_t c = uint32_t(options->skyColour);
            skyFillColour = opaqueColour(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c));
        } else if (title && bus) {
            uint8_t rgb[3];
            if (title->hazeColour(*bus, rgb[0], rgb[1], rgb[2])) {
                skyFillColour = opaqueColour(rgb[0], rgb[1], rgb[2]);
                skyFillFromTitle = true;
            }
        }
    }
}

void SceneResolve::askGround(bool depth)
{
    GroundAnswer request;
    bool asked = false, noFolder = false, fromTitle = false;
    if ((titleWorld || folderGround) && stage.hasTerrain) {
        request = {stage.terrainName, stage.terrainFolder, stage.terrainHash, {}, {}};
        asked = true;
    } else if (terrainAsked(options) && !ground.titleHoldsNoGround && title && bus && title->groundFor(*bus, request)) {
        asked = fromTitle = true;
    } else {
        noFolder = worldViewWithoutFolder || noGroundFolder;
    }
    ground.request = asked ? request : GroundAnswer{};
    ground.requested = asked;
    ground.requestDepth = depth;
    ground.noFolder = noFolder;
    if (asked)
        ground.heldName = request.name;
    if ((titleWorld || folderGround) && stage.groundLevelVertices != 0) {
        ground.level = stage.groundLevel;
        ground.levelVertices = stage.groundLevelVertices;
    }

    // The stage builds what is asked for; a world without a ground of its own drops the held one.
    terrain->worldHasNoGround = ground.titleHoldsNoGround || noGroundFolder;
    const GroundAsk frameAsk{request.folder, request.name, request.hash, caps.structures != 0};
    terrain->beginFrame(asked ? &frameAsk : nullptr, depth, noFolder);
    // The title's map of the ground the frame draws, and its ground's repeats, go with the
    // frame's record: from the title's answer, asked again when a folder named the ground.
    GroundAnswer named;
    const GroundAnswer* mapped = fromTitle ? &request : nullptr;
    if (asked && !fromTitle && terrainAsked(options) && title && bus && title->groundFor(*bus, named) &&
        named.name == request.name)
        mapped = &named;
    stage.hasTitleMap = mapped && !mapped->map.empty();
    stage.titleMap = mapped ? mapped->map : std::vector<uint16_t>();
    stage.groundRepeats = mapped ? mapped->repeats : std::vector<std::array<double, 3>>();
    takeTitleMap(*terrain, &stage, options);

    stage.hasTerrain = asked;
    if (asked) {
        stage.terrainName = request.name;
        stage.terrainFolder = request.folder;
        stage.terrainHash = request.hash;
        stage.missing(StagePart::ground) = "";
        return;
    }
    const char*& why = stage.missing(StagePart::ground);
    if (!terrainAsked(options))
        why = "modern.terrain is console or off, so no ground was asked for";
    else if (ground.titleHoldsNoGround)
        why = title ? "this title's worlds hold no ground" : "no title module to name a ground";
    else if (noGroundFolder)
        why = "the stage folder says this world has no ground (`terrain none`)";
    else if (noFolder)
        why = "the title's world view, and no stage folder for this world: no ground of a folder's, and none held "
              "from an earlier one";
    else if (!ground.heldName.empty())
        why = "the title named no ground this frame; the one it last named is held, and drawn";
    else
        why = title ? "the title named no ground this frame" : "no title module to name a ground";
}

void SceneResolve::takeTitleCamera(const CaptureFrame& frame)
{
    if (!options || !options->modernMotion)
        return;
    const RebuiltCamera& rebuilt = frame.rebuiltCamera;
    const auto refuse = [&](const std::string& why) {
        ++titleCameras.refusals;
        titleCameras.refusedFrame = stage.frame;
        titleCameras.refusal = why;
    };
    if (!rebuilt.asked) {
        refuse("the title was not asked this frame: a trace replay carries no state to rebuild from");
        return;
    }
    if (!rebuilt.rebuilt) {
        refuse(!rebuilt.reason.empty() ? rebuilt.reason
               : title                 ? "the title does not rebuild its camera"
                                       : "no title module");
        titleCameras.tag = rebuilt.tag;
        return;
    }
    PassCamera* camera = firstPositionedCamera(passCameras);
    if (!camera) {
        refuse("the frame has no world camera with a position to draw through");
        return;
    }
    double old[9], oldPosition[3];
    std::copy(std::begin(camera->rotation), std::end(camera->rotation), old);
    std::copy(std::begin(camera->position), std::end(camera->position), oldPosition);
    std::copy(std::begin(rebuilt.rotation), std::end(rebuilt.rotation), camera->rotation);
    std::copy(std::begin(rebuilt.position), std::end(rebuilt.position), camera->position);
    // Element (i, j) = Ni . Oj and translation i = Ni . (P - Q): a point in the old view is
    // carried to the rebuilt one.
    for (int i = 0; i < 3; ++i) {
        const float* n = rebuilt.rotation + 3 * i;
        double moved = 0.0;
        for (int j = 0; j < 3; ++j) {
            passOverride.rotation[3 * i + j] = float(n[0] * old[3 * j] + n[1] * old[3 * j + 1] + n[2] * old[3 * j + 2]);
            moved += double(n[j]) * (oldPosition[j] - double(rebuilt.position[j]));
        }
        passOverride.translation[i] = float(moved);
    }
    passOverride.lensH = float(camera->lensH);
    passOverride.offsetX = float(camera->offsetX) / 65536.0f;
    passOverride.offsetY = float(camera->offsetY) / 65536.0f;
    passOverride.on = true;
    ++titleCameras.rebuilt;
    titleCameras.tag = rebuilt.tag;
    for (int k = 0; k < 3; ++k) {
        titleCameras.corrections[k] = rebuilt.corrections[k];
        titleCameras.largestCorrection = std::max(titleCameras.largestCorrection, std::fabs(rebuilt.corrections[k]));
    }
}

} // namespace qv
