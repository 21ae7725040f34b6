#include "console/draw_cmd.h"
#include "console/gpu.h"
#include "core/title_memory.h"
#include "core/title_module.h"
#include "render/capture/scene_capture.h"
#include "render/frame/console_frame_backend.h"
#include "render/frame/console_frame_builder.h"
#include "render/frame/draw_list_rotation.h"
#include "render/frame/fog_bands.h"
#include "render/frame/frame_models.h"
#include "render/frame/ground_follow.h"
#include "render/frame/scene_resolve.h"
#include "render/frame/standing_light_note.h"
#include "render/frame_input.h"
#include "world/ground/terrain_stage.h"
#include "world/ground/vram_word_map.h"
#include "world/render_settings/render_setting_keys.h"
#include "world/render_settings/renderer_options.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <numeric>

namespace qv {

namespace {

constexpr uint32_t skyGradientPart = 4;
constexpr size_t fadedParts = 22;

using Clock = std::chrono::steady_clock;

double millisecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

const SceneCapture& emptyCapture()
{
    static const SceneCapture capture;
    return capture;
}

const std::vector<DrawCmd>& noDraws()
{
    static const std::vector<DrawCmd> draws;
    return draws;
}

const std::vector<VramWrite>& noUploads()
{
    static const std::vector<VramWrite> uploads;
    return uploads;
}

// The smooth fade of a sky-bank vertex at distance d with fade width w ending at far.
float fadeFactor(float w, float d, float far)
{
    if (w == 0.0f || d <= 0.0f || d <= far - w)
        return 1.0f;
    const float t = std::min(1.0f, (d - (far - w)) / w);
    return 1.0f - (3.0f - 2.0f * t) * t * t;
}

// The title's sun law against the game's sun draws, with the capture's kept frames and the
// links of its draws.
void runSunLaw(SceneResolve& scene, const RendererOptions& options, const SceneCapture& capture,
               const std::vector<DrawCmd>& draws, uint64_t frameNumber)
{
    const SunLawInputs inputs = scene.sunLawInputs(options);
    SunCaptureDepths depths;
    for (uint32_t depth = 1; depth <= 3; ++depth)
        depths.kept[depth - 1] = &capture.frames[depth];
    SunLinks links;
    for (const CaptureLink& link : capture.lastLinks) {
        if (!link.linked || link.command >= draws.size())
            continue;
        std::array<uint32_t, 4>& words = links[draws[link.command].sequence];
        std::copy(std::begin(link.chosen), std::end(link.chosen), words.begin());
        if (link.chosen[0] != noRecord)
            depths.markedTags.push_back(uint8_t(link.chosen[0] >> 30));
    }
    sunStatusText(scene.sunLaw, inputs, depths, draws, links, frameNumber);
}

// The ground the terrain mode draws: the ground built from the stage's folder, the title's
// own tiles made one tile set, or none of the stage's.
GroundKind groundKindOf(TerrainMode mode)
{
    return mode == TerrainMode::advanced ? GroundKind::terrain
           : mode == TerrainMode::modern ? GroundKind::tileSet
                                         : GroundKind::none;
}

// The map cells the title's map changed on the built ground (x0, y0, x1, y1, x1 and y1 past
// the last), forgetting them and the heights' and texels' rectangles.
GroundChange takeChangedCells(TerrainStage& stage)
{
    GroundChange change;
    const CellBox& cells = stage.changedCells;
    change.set = stage.groundRectangles;
    change.rect[0] = int32_t(cells.x);
    change.rect[1] = int32_t(cells.y);
    change.rect[2] = int32_t(cells.x + cells.width);
    change.rect[3] = int32_t(cells.y + cells.height);
    stage.changedHeights = stage.changedTexels = stage.changedCells = CellBox{};
    stage.groundRectangles = false;
    return change;
}

// Whether the stage published a ground or tile set since the last upload; taking it forgets
// the rectangles that changed, which the whole upload takes in.
bool takeWholeUpload(TerrainStage& stage)
{
    if (!stage.groundChanged)
        return false;
    stage.groundChanged = false;
    static_cast<void>(takeChangedCells(stage));
    return true;
}

} // namespace

void ConsoleFrameBuilder::build(const FrameInput& input, const ConsoleDisplay& display, uint64_t frameSerial,
                                SceneResolve& scene, const RendererOptions& options, const IntegerSettings* settings,
                                ConsoleFrameBackend& backend)
{
    const StageFrame* stage = input.stage;
    const bool titleWorld = stage && stage->source == StageSource::titleWorld;
    // The picture made now is of the machine's vblank count: what the HUD's reads are stamped
    // with and its drawing moves toward the next read by.
    scene.hud.now = input.frame;
    // A pose leaves what the frame built last says of itself as it stands.
    if (titleWorld && input.inBetween && framesBuilt != 0) {
        takePose(input, display, *stage, scene, options, backend);
        return;
    }
    const Clock::time_point t0 = Clock::now();
    groundAtMarker = false;
    const SceneCapture& capture = input.capture ? *input.capture : emptyCapture();
    const std::array<int32_t, 4> displayRect{display.x, display.y, display.x + display.width,
                                             display.y + display.height};

    if (!stage && input.gpu && input.gpu->publishedDraws.empty()) {
        emptyFrame = 1;
        vertices.clear();
        batches.clear();
        shownTextures.clear();
        scene.hud.noteEmptyFrame(displayRect, input.frame);
        ++emptyFrames;
        return;
    }
    emptyFrame = 0;
    if (!stage) {
        // The title's own frame has no stage's sun: one a pose of the host's world took is not
        // this frame's.
        scene.stageTake.sun = SunLight{};
        scene.takeGroundOwnership(nullptr);
        scene.askTitleFrame(input.capture, input.gpu, input.frame, displayRect, display.depth24 != 0);
    }
    updateFromDepthCue(scene);
    if (stage) {
        scene.takeStageFrame(*stage, options.depth);
        // The title's state counts its own refreshes; a folder's frame is numbered as drawn.
        if (!titleWorld)
            scene.stage.frame = frameSerial;
    }
    if (!stage)
        scene.askSkyRecord();
    scene.ground.kind = groundKindOf(options.terrainMode);
    const bool stageGround = scene.ground.kind != GroundKind::none && !scene.ground.ownGround;
    if (stageGround)
        backend.checkStageReady();
    if (!stage)
        scene.askGround(options.depth);
    if (stageGround && takeWholeUpload(*scene.terrain)) {
        backend.uploadGround();
        backend.checkStageReady();
    }

    const std::vector<DrawCmd>* draws = input.gpu ? &input.gpu->publishedDraws : &noDraws();
    const std::vector<VramWrite>* uploads = input.gpu ? &input.gpu->publishedWrites : &noUploads();
    bool heldDraws = false;
    // A console frame of the title's own whose world the engine draws holds its draws for the
    // host world's poses that follow it.
    const bool posedWorld = !stage && input.gpu && input.worldByEngine;
    if (!stage || titleWorld) {
        if (!input.inBetween) {
            if (scene.hud.settings && scene.hud.settings->hudMode != LayerMode::game)
                scene.hud.overlayStatus = backend.startHudOverlay();
            const TitleMemory memory{input.ram, input.scratchpad};
            // The title's HUD is the engine's to draw on the frames whose world the engine
            // draws: the title's state, or a console frame of the title's own world.
            scene.hud.engineFrame = titleWorld || input.worldByEngine;
            scene.hud.readTitleHud(input.ram ? &memory : nullptr, titleWorld ? noDraws() : *draws, input.frame,
                                   displayRect, nullptr, false);
        }
        if (titleWorld && (input.gpu || input.inBetween)) {
            const int32_t originX = stage->projection.offset[0], originY = stage->projection.offset[1];
            if (input.inBetween) {
                scene.heldDraws.moveTo(originX, originY);
                scene.heldDraws.missingTextures = 0;
                ++scene.heldDraws.redraws;
            } else {
                const bool withHud = scene.hud.drawsRecreated() && !scene.hud.reads.empty();
                scene.heldDraws.takeWorldOverlay(
                    scene.title, *draws, input.frame, withHud ? &scene.hud.reads.front().record : nullptr, originX,
                    originY, *uploads, [&capture](const DrawCmd& cmd) { return overlayUpload(capture, cmd); });
            }
            heldDraws = true;
            draws = &scene.heldDraws.draws;
            uploads = &scene.heldDraws.uploads;
        } else if (!posedWorld &&
                   (!scene.heldDraws.draws.empty() || scene.heldDraws.valid || scene.heldDraws.worldHeld)) {
            scene.heldDraws.endWorld();
        }
    }

    vertices.clear();
    batches.clear();
    shownTextures.clear();
    depthSpans.clear();
    screenPositions.clear();
    edgeRecords.clear();
    edgeOffsets.clear();
    fadeList.clear();
    scene.skyCapture.clear();
    if (!stage)
        scene.sunDraws = SunDrawTally{};

    const Clock::time_point t1 = Clock::now();
    if (!stage) {
        resolveFrameModels(scene, capture, input.gpu ? &input.gpu->publishedDraws : nullptr);
        takeGroundFrame(scene, input.frame);
    } else {
        scene.hiddenMarks.clear(); // no model of the title's stands for a stage's draws
        scene.worldInsertion = noDraw;
        scene.modelClass.clear();
        scene.worldParts = 0;
        scene.exhaustLeftOut = 0;
    }
    std::vector<const CaptureLink*> links(draws->size(), nullptr);
    if (!heldDraws)
        for (const CaptureLink& link : capture.lastLinks)
            if (link.linked && link.command < links.size())
                links[link.command] = &link;

    if (!stage)
        runSunLaw(scene, options, capture, *draws, input.frame);

    if (!stage && scene.title) {
        uint32_t gradients = 0, translucent = 0;
        for (const DrawCmd& cmd : *draws)
            if (cmd.depth == 0 && cmd.kind != DrawCmd::vramWrite && cmd.kind != DrawCmd::line &&
                scene.title->partOfDraw(cmd) == int(skyGradientPart)) {
                ++gradients;
                translucent += cmd.blend != 0 ? 1 : 0;
            }
        if (gradients != 0) {
            scene.skyMarks.ownGradient = true;
            scene.skyMarks.allSemiTransparent = translucent == gradients;
        }
    }

    const int64_t drawFrom = settings ? settings->integer(setting::debugDrawFrom) : setting::debugDrawFrom.fallback;
    const int64_t drawUpTo = settings ? settings->integer(setting::debugDrawUpTo) : setting::debugDrawUpTo.fallback;

    const Clock::time_point t2 = Clock::now();
    FrameContext frame;
    frame.input = &input;
    frame.display = &display;
    frame.capture = &capture;
    frame.uploads = uploads;
    frame.scene = &scene;
    frame.options = &options;
    frame.backend = &backend;
    frame.stage = stage != nullptr;
    frame.heldDraws = heldDraws;
    for (size_t i = 0; i < draws->size(); ++i) {
        if (heldDraws && (i >= scene.heldDraws.kept.size() || !scene.heldDraws.kept[i]))
            continue;
        // The law's own draw in place of a game's sun draw it reproduces.
        const int32_t law = !stage && i < scene.sunLaw.replacementOf.size() ? scene.sunLaw.replacementOf[i] : -1;
        const DrawCmd& cmd = law >= 0 ? scene.sunLaw.lawDrawCommands[size_t(law)] : (*draws)[i];
        const int64_t sequence = cmd.sequence;
        if (sequence < drawFrom || (drawUpTo >= 0 && sequence > drawUpTo))
            continue;
        translateDraw(frame, cmd, links[i]);
    }

    const Clock::time_point t3 = Clock::now();
    // The sun's body from the frame's own draws, then the audit of the record's sun and the
    // sun placed and coloured by the fitted atmosphere.
    scene.sunTally.capture = stage ? SunCapture{} : sunCaptureOf(scene.sunDraws, scene.sunTally.records);
    scene.fitSunBody(uint32_t(std::max(display.width, 0)), uint32_t(std::max(display.height, 0)),
                     !draws->empty() && !heldDraws);
    scene.sunAudit(uint32_t(frameSerial));
    scene.sunOnScreen = sunOnScreenOf(scene.stage.sun, scene.sunDraws, uint32_t(std::max(display.width, 0)),
                                      uint32_t(std::max(display.height, 0)));
    scene.takeFrameSun();
    if (!stage)
        noteStandingLight(scene.standingLight, sunBodyLensOf(scene.sunDraws), projectionCamerasOf(scene.passCameras),
                          uint32_t(frameSerial), scene.sunDraws.flareDraws > 0);
    // A game frame wants extras when its world is drawn, its stage record brings models or a
    // ground of its own (a world folder's scenery or ground), or a model of the title is active.
    const bool extrasWanted = stage || scene.worldDrawnThisFrame() || scene.ownModels || scene.folderGround ||
                              scene.hasActiveModels();
    if (extrasWanted) {
        const size_t firstExtra = batches.size();
        extras.clear();
        scene.frameExtras(frame.sunBatch != none, frame.groundBatch != none, extras);
        for (const ExtraRecord& extra : extras)
            translateExtra(frame, extra);
        for (size_t i = firstExtra; i < batches.size(); ++i)
            batches[i].fromExtra = 1;
        orderExtras(frame, firstExtra);
    }

    // A world that a pose draws before any present has its ground made ready by that pose,
    // once, from this frame's view: the frames no picture shows leave theirs undone.
    groundOwed = input.worldPosed;
    if (!groundOwed)
        makeGroundReady(scene, options, backend);

    scene.skyLayers();
    fadeSkyBank(scene, options);

    welded = snapped = 0;
    if (options.weld && !depthSpans.empty()) {
        screenPositions.resize(vertices.size());
        const uint64_t seams = weldSeams(screenPositions, depthSpans);
        welded = uint32_t(seams);
        snapped = uint32_t(seams >> 32);
        weldedTotal += welded;
        snappedTotal += snapped;
    }
    if (!edgeRecords.empty()) {
        uint32_t conflicts = 0;
        joins = joinSharedEdges(edgeRecords, conflicts);
        claimedDifferently = linkSeamTextures(edgeRecords, edgeOffsets, batches);
        joinsTotal += joins;
        for (size_t i = 0; i < edgeRecords.size(); ++i) {
            const uint32_t batch = edgeRecords[i].batch;
            if (batch >= batches.size())
                continue;
            batches[batch].nextTexture = edgeOffsets[i].claimed;
            std::copy(std::begin(edgeOffsets[i].sides), std::end(edgeOffsets[i].sides), batches[batch].sharedEdges);
        }
    }

    findViewAndInsets(scene);

    if (!stage && scene.title)
        scene.pixelMap.fill(scene.vramPixels, *uploads, scene.title->worldRegions());
    // The tile ground recolours the tiles whose palette words the title changed.
    if (options.terrainMode == TerrainMode::modern)
        scene.terrain->tiles.followPalette(VramWordMap(scene.vramPixels, scene.pixelMap.changes));

    if (frame.sunBatch != none)
        finishSunBatch(frame.sunBatch, frame.sunFirstVertex, scene, &options);

    depthStatistics(options);

    if (posedWorld) {
        // The title's marks of its 2D over the world decide what a pose draws again from the
        // held draws; the rest of the frame, its own world among it, is carried as drawn.
        const bool withHud = scene.hud.drawsRecreated() && !scene.hud.reads.empty();
        scene.heldDraws.takeWorldOverlay(
            scene.title, *draws, input.frame, withHud ? &scene.hud.reads.front().record : nullptr, FrameDraws::noOrigin,
            FrameDraws::noOrigin, *uploads, [&capture](const DrawCmd& cmd) { return overlayUpload(capture, cmd); });
        scene.heldDraws.carryWorld(batches, uint32_t(vertices.size()));
    }

    ++framesBuilt;
    batchesTotal += batches.size();
    verticesTotal += vertices.size();
    frameNumber = input.frame;
    drawCount = uint32_t(heldDraws ? scene.heldDraws.draws.size() : draws->size());

    const Clock::time_point end = Clock::now();
    scene.buildTimings.note({float(millisecondsBetween(t0, t1)), float(millisecondsBetween(t1, t2)),
                             float(millisecondsBetween(t2, t3)), float(millisecondsBetween(t3, end))},
                            input.frame, drawCount);
}

void ConsoleFrameBuilder::makeGroundReady(SceneResolve& scene, const RendererOptions& options,
                                          ConsoleFrameBackend& backend)
{
    followGround(scene, float(options.internalScale));
    // The models are lit by the same sky light the ground was given.
    scene.world.updateIrradiance(scene.atmosphere);
    if (takeWholeUpload(*scene.terrain)) {
        backend.uploadGround();
    } else if (scene.terrain->groundRectangles) {
        backend.refreshGround(takeChangedCells(*scene.terrain));
    }
}

void ConsoleFrameBuilder::followOwedGround(SceneResolve& scene, const RendererOptions& options,
                                           ConsoleFrameBackend& backend)
{
    if (!groundOwed)
        return;
    makeGroundReady(scene, options, backend);
    groundOwed = false;
}

void ConsoleFrameBuilder::takePose(const FrameInput& input, const ConsoleDisplay& display, const StageFrame& stage,
                                   SceneResolve& scene, const RendererOptions& options, ConsoleFrameBackend& backend)
{
    // The host's world posed between two console frames: the scene takes the world's stage
    // (its sun placed through the stage's camera, the models' poses carried, its dome and the
    // sky fit's camera), and the picture is drawn from what the frame built last held: the
    // title's own world as that frame drew it, its 3D placed by that frame's capture (a pose
    // has none to place it by, and no stage holds the title's own 3D), then the 2D the title
    // marks as over the world drawn again from the held draws. Nor is the ground's frame the
    // pose's to begin again: the frame built last found the ground's visible parts, camera and
    // counts its picture draws by, and on a backend that draws its pictures later (Direct3D 12
    // on the pictures' thread) a pose may come between that frame's build and its picture. Only
    // a frame that left its ground to its pose has it followed here, once and before the stage
    // is taken, as that frame's build would have followed it.
    followOwedGround(scene, options, backend);
    scene.takeStageFrame(stage, options.depth, StageTakeFor::pose);
    FrameDraws& held = scene.heldDraws;
    held.missingTextures = 0;
    ++held.redraws;
    ++posesTaken;
    // A frame that held nothing (its world not the engine's) stays the picture as it was built.
    if (!held.worldHeld || held.worldVertices > vertices.size())
        return;
    ++held.posesFromHeld;
    // The pose is shown where the frame built last drew its world, so the held 2D stays where
    // that frame drew it.
    vertices.resize(held.worldVertices);
    batches.clear();
    edgeRecords.clear();
    edgeOffsets.clear();
    FrameContext frame;
    frame.input = &input;
    frame.display = &display;
    frame.capture = &emptyCapture();
    frame.uploads = &held.uploads;
    frame.scene = &scene;
    frame.options = &options;
    frame.backend = &backend;
    frame.stage = true;
    frame.heldDraws = true;
    for (size_t i = 0; i < held.draws.size() && i < held.kept.size(); ++i)
        if (held.kept[i])
            translateDraw(frame, held.draws[i], nullptr);
    held.twoDAgain = uint32_t(batches.size());
    // The world goes ahead of the title's 2D over it, whose keys rise above the world's.
    const size_t firstWorld = batches.size();
    batches.insert(batches.end(), held.world.begin(), held.world.end());
    extrasFirst(batches, firstWorld, {nullptr, nullptr, nullptr});
}

void ConsoleFrameBuilder::extrasFirst(std::vector<ConsoleBatch>& list, size_t firstExtra,
                                      const std::array<uint32_t*, 3>& kept)
{
    std::vector<std::reference_wrapper<uint32_t>> indices;
    for (uint32_t* index : kept)
        if (index)
            indices.emplace_back(*index);
    rotateDrawList(list, firstExtra, indices, &ConsoleBatch::sequence);
}

void ConsoleFrameBuilder::orderExtras(FrameContext& frame, size_t firstExtra)
{
    if (firstExtra >= batches.size())
        return;
    if (frame.heldDraws) {
        const uint32_t extras = uint32_t(batches.size() - firstExtra);
        extrasFirst(batches, firstExtra, {&frame.sunBatch, &frame.groundBatch, &frame.markerBatch});
        for (EdgeRecord& record : edgeRecords)
            record.batch = record.batch >= firstExtra ? record.batch - uint32_t(firstExtra) : record.batch + extras;
        return;
    }
    std::vector<uint32_t> order(firstExtra);
    std::iota(order.begin(), order.end(), 0u);
    if (frame.stage) {
        for (size_t e = firstExtra; e < batches.size(); ++e)
            order.push_back(uint32_t(e));
    } else {
        size_t floor = 0;
        for (size_t e = firstExtra; e < batches.size(); ++e) {
            size_t at = order.size();
            while (at > floor && batches[order[at - 1]].sequence >= batches[e].sequence)
                --at;
            order.insert(order.begin() + ptrdiff_t(at), uint32_t(e));
            floor = at + 1;
        }
    }
    std::vector<uint32_t> placeOf(batches.size());
    std::vector<ConsoleBatch> ordered;
    ordered.reserve(batches.size());
    for (uint32_t i = 0; i < order.size(); ++i) {
        placeOf[order[i]] = i;
        ordered.push_back(std::move(batches[order[i]]));
    }
    batches.swap(ordered);
    for (uint32_t* index : {&frame.sunBatch, &frame.groundBatch, &frame.markerBatch})
        if (*index != none)
            *index = placeOf[*index];
    for (EdgeRecord& record : edgeRecords)
        record.batch = placeOf[record.batch];
}

void ConsoleFrameBuilder::fadeSkyBank(const SceneResolve& scene, const RendererOptions& options)
{
    if (fadeList.empty())
        return;
    auto fadeOf = [&](const FadeEntry& entry) {
        if (entry.part >= fadedParts)
            return 1.0f;
        const FadeRange& range = scene.fadeRanges[entry.part];
        return fadeFactor(range.width(options.skyBlend), entry.distance, range.farDistance);
    };
    for (const FadeEntry& entry : fadeList) {
        if (entry.vertex >= vertices.size() || entry.part >= fadedParts)
            continue;
        const float f = fadeOf(entry);
        if (f >= 0.999f)
            continue;
        uint32_t& colour = vertices[entry.vertex].colour;
        auto channel = [&](int shift) { return uint32_t(float(colour >> shift & 0xFF) * f + 0.5f); };
        colour = packColour(channel(0), channel(8), channel(16), colour >> 24);
    }
    flares.clear();
    for (const FadeEntry& entry : fadeList) {
        if (entry.vertex >= vertices.size())
            continue;
        const ConsoleVertex& v = vertices[entry.vertex];
        const bool projectable = v.z > 1e-6f;
        flares.push_back({entry.part, entry.distance, fadeOf(entry), projectable ? v.h * v.x / v.z + v.cx : v.cx,
                          projectable ? v.h * v.y / v.z + v.cy : v.cy, v.colour});
    }
}

void ConsoleFrameBuilder::findViewAndInsets(SceneResolve& scene)
{
    if (batches.empty())
        return;
    std::vector<BatchSummary> summaries;
    summaries.reserve(batches.size() + 1);
    for (const ConsoleBatch& batch : batches) {
        BatchSummary& s = summaries.emplace_back();
        std::copy(batch.clip, batch.clip + 4, s.clip);
        s.key = batch.sequence;
        const bool marker = batch.batchKind == BatchKind::ground || batch.batchKind == BatchKind::marker ||
                            batch.batchKind == BatchKind::extraMarker;
        s.drawn = batch.batchKind == BatchKind::draw || marker ? 1 : 0;
        s.world = marker || batch.is3D || batch.skyCode > 0.5f || batch.sunBatch ? 1 : 0;
        s.content = marker || batch.sunBatch || batch.vertexCount != 0 ? 1 : 0;
    }
    if (scene.heldArea.held) {
        BatchSummary& s = summaries.emplace_back();
        std::copy(scene.heldArea.rect, scene.heldArea.rect + 4, s.clip);
        s.key = scene.heldArea.sequence;
        s.drawn = s.world = s.content = 1;
        scene.heldArea = {};
    }
    const uint32_t previous = mainView.count;
    findMainView(mainView, summaries, 1024, 512);
    mainView.previousCount = previous;
    const LedgerRect view{mainView.rect[0], mainView.rect[1], mainView.rect[2], mainView.rect[3]};
    for (ConsoleBatch& batch : batches)
        if (batch.feedbackSource.known)
            scene.feedback.matchBatch(batch, view);
}

void ConsoleFrameBuilder::depthStatistics(const RendererOptions& options)
{
    batches3D = batches2D = 0;
    float low = 1e30f, high = -1e30f;
    szAtOrBelowZero = 0;
    for (const ConsoleBatch& batch : batches) {
        if (batch.batchKind != BatchKind::draw)
            continue;
        if (!batch.is3D) {
            ++batches2D;
            continue;
        }
        ++batches3D;
        for (uint32_t i = batch.firstVertex; i < batch.firstVertex + batch.vertexCount && i < vertices.size(); ++i) {
            low = std::min(low, vertices[i].sz);
            high = std::max(high, vertices[i].sz);
            szAtOrBelowZero += vertices[i].sz <= 0.0f ? 1 : 0;
        }
    }
    szMin = low > high ? 0.0f : low;
    szMax = low > high ? 0.0f : high;
    depthClears = 0;
    if (!options.depth)
        return;
    std::vector<DepthSummary> summaries(batches.size());
    for (size_t i = 0; i < batches.size(); ++i) {
        const ConsoleBatch& batch = batches[i];
        summaries[i] = {batch.firstVertex, batch.vertexCount,
                        uint8_t(batch.batchKind == BatchKind::draw && batch.is3D && batch.skyCode < 0.5f),
                        batch.clearDepthBefore};
    }
    std::vector<uint8_t> clears;
    depthClears = planDepthClears(summaries, clears);
    depthClearsTotal += depthClears;
    framesWithClears += depthClears != 0 ? 1 : 0;
    for (size_t i = 0; i < batches.size(); ++i)
        batches[i].clearDepthBefore = clears[i] || batches[i].clearDepthBefore ? 1 : 0;
}

} // namespace qv
