// The whole `renderer info` report of this backend, line by line in its fixed order. Counts
// of passes this backend does not run yet (the advanced ground's, the atmosphere tables')
// read as none, and their notes say why.
#include "base/format_text.h"
#include "render/d3d11/d3d11_impl.h"
#include "render/d3d11/d3d11_info.h"
#include "render/d3d11/d3d11_sun_show_lines.h"
#include "render/display/display_map.h"
#include "render/frame/depth_resolves.h"
#include "render/frame/kept_two_d.h"
#include "render/frame/standing_light_note.h"
#include "render/frame/wide_view.h"
#include "render/present/frames_in_flight.h"
#include "render/present/present_report.h"
#include "render/reports/cameras_report.h"
#include "render/reports/console_frame_report.h"
#include "render/reports/depth_status.h"
#include "render/reports/display_lines.h"
#include "render/reports/frame_topic.h"
#include "render/reports/info_words.h"
#include "render/reports/ledger_status.h"
#include "render/reports/present_lines.h"
#include "render/reports/scene_status.h"
#include "render/reports/small_texts.h"
#include "render/reports/textures_report.h"
#include "render/reports/water_lines.h"
#include "render/reports/window_output.h"
#include "world/ground/terrain_stage.h"
#include "world/ground/tree_cull_counts.h"

#include <algorithm>
#include <bit>

namespace qv {

namespace {

using ull = unsigned long long;

const char* outputFilterName(OutputFilter filter)
{
    switch (filter) {
    case OutputFilter::nearest: return "point";
    case OutputFilter::linear: return "linear";
    default: return "auto";
    }
}

std::string windowLines(D3D11Renderer::Impl& b)
{
    std::string text = "  " + surfaceReport(b.presentWindow) + "\n";
    if (b.parent) {
        plat::gfx::Ref<plat::gfx::DxgiFactory> factory = b.makeFactory ? b.makeFactory() : nullptr;
        text += "  " + overlayPlanesReport(*b.parent, factory.get()) + "\n";
    } else {
        text += "  overlay planes: no window to ask about\n";
    }
    return text;
}

std::string textureLines(D3D11Renderer::Impl& b)
{
    const auto& cache = b.textureCache;
    std::string text = formatCut(512,
                                 "  textures: decoded %llu uploaded %llu missing %llu; cached %zu by identity, %zu by "
                                 "content; last frame's by-content map %zu; %llu primitives through a palette no "
                                 "upload owns (%llu the pack has an image for)\n",
                                 ull(cache.asked), ull(cache.made), ull(b.builder.drawsWithoutTexture),
                                 cache.byKey.size(), cache.byContent.size(), cache.drawIds[1].size(),
                                 ull(cache.unownedPaletteDraws), ull(cache.unownedPalettePackDraws));
    TexturesReportInputs in = texturesInputsOf(b.replacements, cache.stats(), &b.options, b.scene.caps.lines != 0);
    in.moviePacksStatus = b.scene.movies.status();
    const FeedbackPictures& feedback = b.scene.feedback;
    in.readsOwnPictures = b.scene.caps.feedback != 0;
    in.feedbackPictures = feedback.named;
    in.spritesReadingPictures = feedback.fromPicture + feedback.fromConsole;
    in.drawnFromConsole = feedback.fromConsole;
    return text + texturesReport(in);
}

std::string scaleLine(const D3D11Renderer::Impl& b)
{
    const RendererOptions& o = b.options;
    std::string text = formatCut(
        512, "  internal scale %ux (%ux%u, %.0f MB)  MSAA %ux  %s  %s  %s  %s  filter %s%s  output %s%s%s\n",
        o.internalScale, 1024 * o.internalScale, 512 * o.internalScale, double(b.planes.bytes) / 1048576.0, o.msaa,
        o.consoleGeometry ? "console geometry" : "float geometry",
        o.trueColour ? "true colour" : "console colour (dither, 15-bit)",
        o.perspective ? "perspective-correct" : "affine", o.depth ? "depth buffer" : "painter's order",
        textureFilterName(o).c_str(), "", outputFilterName(o.outputFilter), b.targetStatus.empty() ? "" : "  - ",
        b.targetStatus.c_str());
    for (const std::string& line : b.softwareDefaults.lines())
        text += "  " + line + "\n";
    return text;
}

// A note of the world's, or else why the stage leaves the ground to the console.
std::string groundNote(const D3D11Renderer::Impl& b, const std::string& own)
{
    if (!own.empty())
        return own;
    const TerrainStage* stage = b.scene.terrain.get();
    return stage ? stage->whyNotDrawn() : "this backend has no terrain stage";
}

// While the forest's assets load on a worker: a build exists, has not landed nor failed, and
// its assets were not taken.
bool treeAssetsLoading(const D3D11Ground& world)
{
    return world.trees.build.valid() && !world.trees.ready && world.trees.failure.empty() && !world.treesHandedOver;
}

// The sea's spectrum as the world built it.
SeaSpectrumState seaState(const D3D11Ground& world)
{
    return seaSpectrumState(world.spectrumBuilt, world.spectrumError, world.spectrumSeconds, world.waveConstants,
                            world.waveUpdates);
}

// The advanced ground's block: the last frame's draws as the world's passes counted them,
// the forest's culled candidates as the last counts read back give them.
std::string terrainBlock(const D3D11Renderer::Impl& b)
{
    const D3D11Ground& w = b.ground;
    const D3D11Ground::Counts& p = w.counts();
    const std::string note = groundNote(b, w.error);
    const RendererOptions& o = b.options;
    std::string text = formatCut(
        512,
        "  terrain gpu: shaders %s, ground uploaded %llu times (heights %ux%u, colour %ux%u, %u pages; the last in "
        "%.0f ms); last frame %u patch draws, %u building draws, %u foliage draws indirect (%u cells, %u trees kept, "
        "%u candidates culled, arena by %s), %u mask-bit draws; %llu frames drawn%s%s\n",
        w.programsMade ? "compiled" : "not compiled", ull(w.groundUploads), w.heightsWidth, w.heightsHeight,
        w.colourWidth, w.colourHeight, w.pageCount, w.groundUploadMs, unsigned(p.patchDraws), unsigned(p.buildingDraws),
        unsigned(p.forestDraws), w.forestCells.count,
        w.foliageCountsValid ? TreeCullCounts::fromWords(w.foliageCounts.data()).placed() : 0u,
        w.foliageCountsValid ? TreeCullCounts::fromWords(w.foliageCounts.data()).culled() : 0u,
        w.stableCull ? "identity" : "arrival", unsigned(p.maskedDraws), ull(p.worldFrames), note.empty() ? "" : " - ",
        note.c_str());
    if (!w.cityUploadError.empty())
        text += "  city upload: " + w.cityUploadError + "\n";
    if (!w.cityError.empty())
        text += "  city shaders: " + w.cityError + "\n";
    text += seaWavesStatus(o, seaState(w));
    if (o.foliageStable)
        text += "    the forest's arena was asked to be filled by identity and was not: " +
                (w.arenaError.empty() ? std::string("no table could be made for this frame's groups") : w.arenaError) +
                "\n";
    text += "    the tree meshes: four draw roles sharing two physical meshes:\n";
    text += "      CPU assets: " +
            (treeAssetsLoading(w)   ? std::string("loading on a worker")
             : w.forestText.empty() ? std::string("not loaded")
                                    : w.forestText) +
            "\n";
    text += formatCut(512,
                      "      captured canopy: %s, %ux%u, %u views/kind, radiance + sun share, %llu bakes, %.3f s "
                      "submission\n",
                      !o.canopyCapture   ? "disabled"
                      : w.stand.captured ? "ready"
                                         : "pending",
                      64u, 64u, 4u, ull(w.stand.captures), w.stand.seconds);
    // The far forest falls back to its procedural canopy when the capture's programs were
    // not made or the capture itself failed.
    const std::string& fallback = w.canopyError.empty() ? w.stand.status : w.canopyError;
    if (!fallback.empty())
        text += "      capture fallback: " + fallback + "\n";
    text += formatCut(512,
                      "      baked lighting: %s, %ux%ux%u probes/model, six directions, %.1f MiB; sky occlusion "
                      "%.2f, self-shadow %.2f\n",
                      w.light0 && w.light1 ? "uploaded" : "unavailable", 32u, 48u, 32u, 3.375, double(o.treeOcclusion),
                      double(o.treeSelfShadow));
    // The mesh table's rows by role: first vertex, vertices a model, wood and leaf indices,
    // where the twigs begin, all indices, the cards a model (a float's bits).
    const ForestMeshTable& m = w.meshTable;
    for (unsigned role = 0; role < 4; ++role)
        text += formatCut(512,
                          "      draw role %u: %u vertices per model, base vertex %u; indices bark %u (twigs from %u) "
                          "+ leaf %u; cards %.0f\n",
                          role, m[1][role], m[0][role], m[2][role], m[4][role], m[3][role],
                          double(std::bit_cast<float>(m[6][role])));
    // The forest's slot table, (bucket, level, part) by slot, and the slots the colour pass draws.
    static constexpr uint8_t kSlots[16][3] = {{0, 0, 0}, {0, 0, 1}, {1, 2, 0}, {1, 2, 1}, {2, 2, 0}, {2, 2, 1},
                                              {0, 1, 0}, {0, 1, 1}, {0, 3, 0}, {0, 3, 1}, {1, 3, 0}, {1, 3, 1},
                                              {3, 3, 0}, {3, 3, 1}, {2, 3, 0}, {2, 3, 1}};
    text += "      the slots drawn by the colour pass, (bucket, level, part): ";
    for (unsigned slot : {0u, 1u, 8u, 9u, 2u, 3u, 4u, 5u, 12u, 13u})
        text += formatText("%u:(%u,%u,%u) ", slot, kSlots[slot][0], kSlots[slot][1], kSlots[slot][2]);
    return text + "\n";
}

// The light of the frame on display.
std::string drawnWithLine(const D3D11Renderer::Impl& b)
{
    const SunBodyRecord& record = b.displayedFrameRecord();
    if (!record.drawn)
        return formatCut(512,
                         "    drawn with: no light on the displayed buffer (display %u,%u); the frame just built is "
                         "in the other half\n",
                         unsigned(b.displayX), unsigned(b.displayY));
    const float width = float(b.displayWidth), height = float(b.displayHeight);
    const float u = width != 0 ? (record.x - float(b.displayX)) / width : 0.0f;
    const float v = height != 0 ? (record.y - float(b.displayY)) / height : 0.0f;
    // The frame just built is the one whose world the ledger holds at the display.
    const bool thisFrame = b.scene.ledger.pictureFor(b.worldRect) == b.scene.ledger.pictureFor(b.displayRect());
    return formatCut(512, "    drawn with: %s at %.0f,%.0f  display %u,%u  u %.3f v %.3f  ghosts %.2f\n",
                     thisFrame ? "this frame's light" : "the previous frame's", double(record.x), double(record.y),
                     unsigned(b.displayX), unsigned(b.displayY), double(u), double(v), double(record.weight));
}

// The console rectangle the last frame's picture shows and its target pixels a unit: the
// frame's own picture's map when it drew one, else the display at the internal scale.
ViewRect viewOnDisplay(const D3D11Renderer::Impl& b)
{
    ViewRect view;
    if (b.ownPicture) {
        const DisplayMap& map = b.ownMap;
        view = {map.sourceLeft(), map.sourceTop(), map.sourceWidth(), map.sourceHeight(), map.scaleX};
    } else {
        view = {float(b.displayX), float(b.displayY), float(b.displayWidth), float(b.displayHeight),
                float(std::max(1u, b.options.internalScale))};
    }
    return view;
}

} // namespace

std::string d3d11Report(D3D11Renderer::Impl& b)
{
    const RendererOptions& o = b.options;
    const ConsoleFrameBuilder& f = b.builder;
    std::string text = formatCut(512,
                                 "d3d11: frames built %llu (last %lld, %u primitives, %zu batches, %zu vertices)  "
                                 "syncs %llu\n",
                                 ull(f.framesBuilt), static_cast<long long>(f.frameNumber), f.drawCount,
                                 f.batches.size(), f.vertices.size(), ull(b.reseeds));
    text += formatCut(512, "  adapter: %s (%llu MB dedicated), %s\n",
                      b.adapterText.empty() ? "unknown" : b.adapterText.c_str(), ull(b.adapterMb),
                      b.adapterAsked ? "asked for by performance" : "the default adapter");
    text += windowLines(b);
    text += formatCut(512, "  world clock: %.3f s; %llu frames built against %llu guest vblanks\n",
                      b.scene.stage.worldClock, ull(b.framesBuilt), ull(b.frameCounter));
    text += textureLines(b);
    SceneSizeAsk sizes;
    sizes.windowWidth = b.backWidth;
    sizes.windowHeight = b.backHeight;
    text += formatCut(512,
                      "  display %u,%u %ux%u %s  window %ux%u  scene %ux%u  %s  hooked %s  the last present "
                      "held %d refreshes  presents %llu  shaded prims in 24-bit %llu\n",
                      unsigned(b.displayX), unsigned(b.displayY), unsigned(b.displayWidth), unsigned(b.displayHeight),
                      b.displayColour24 ? "24-bit" : "15-bit", b.backWidth, b.backHeight, sceneWidth(sizes),
                      sceneHeight(sizes), refreshText(b.presentState).c_str(), b.textureCache.capture ? "yes" : "no",
                      b.presentState.interval, ull(b.presentCount), ull(f.draws24));
    text += "  " + presentReport(b.presentState) + "\n";
    FramesInFlight gate;
    gate.marked = b.gpuWait.framesMarked;
    gate.waited = b.gpuWait.waitsSlept;
    gate.waitedMs = b.gpuWait.msWaited;
    gate.notYet = b.gpuWait.ranOut;
    gate.unanswered = b.gpuWait.markerErrors;
    gate.started = b.gpuWait.framesMarked != 0;
    gate.eventQuery = b.gpuWait.ready();
    text += framesInFlightReport(b.presentState, gate);
    // A quiet frame is drawn after its present; every other frame before, under the picture.
    text += presentsThatDrewReport(b.quietFrames, b.drawnFrames);
    text += scaleLine(b);
    text += frameLedgerStatus(b.scene.ledger, b.displayRect());
    text += framePicturesStatus(b.scene.pictures.counts);
    const bool nativeOnDisplay = b.scene.pictures.classifyRect(b.displayRect()) >= 0;
    const D3D11Renderer::Impl::PictureTargetSet& own = b.pictureTargets;
    text += wideViewStatus(b.scene.wide, viewOnDisplay(b), nativeOnDisplay, own.width, own.height, own.status,
                           aspectNote(o, b.wideAsked));
    DepthPlaneDescription plane;
    plane.float32 = b.depthPlaneFormat == DXGI_FORMAT_D32_FLOAT_S8X24_UINT;
    plane.readable = b.planes.depth != nullptr;
    plane.samples = std::max(1u, o.msaa);
    plane.note = b.planes.depthStatus;
    DepthResolves resolved;
    resolved.resolves = b.depthResolves.resolves();
    if (b.depthResolves.any()) {
        resolved.cameraConfidence = b.depthResolves.last().camera.known;
        resolved.camera = b.sceneDepth.camera.label;
    }
    text += depthStatus(&o, resolved, plane);
    // The HUD pass's last draw: its triangles, its planes' samples and size; before it drew,
    // none at the settings' samples over the back buffer.
    const D3D11HudRenderer::Stats& hud = b.hudOverlay.stats();
    text += "  " + (hud.width > 0 ? b.scene.hud.status(uint32_t(hud.triangles), hud.samples, hud.width, hud.height)
                                  : b.scene.hud.status(0, std::max(1u, o.msaa), b.backWidth, b.backHeight));
    if (!b.hudOverlayReason.empty())
        text += "  hud overlay: " + b.hudOverlayReason + "\n";
    text += formatCut(512,
                      "  last frame: %u 3D primitive batches, %u 2D ones; the GTE's SZ3 %.0f..%.0f, %u of them zero; "
                      "depth passes %u (cleared %u times mid-frame, %llu over the run in %llu frames)\n",
                      f.batches3D, f.batches2D, double(f.szMin), double(f.szMax), f.szAtOrBelowZero,
                      o.depth ? f.depthClears + 1 : 0, f.depthClears, ull(f.depthClearsTotal), ull(f.framesBuilt));
    text += formatCut(512,
                      "  seams: %s; last frame welded %u integer vertices with differing reconstructions, snapped %u "
                      "onto another polygon's edge (%llu and %llu over the run)\n",
                      o.weld ? "welded" : "left as reconstructed", f.welded, f.snapped, ull(f.weldedTotal),
                      ull(f.snappedTotal));
    text += sharedEdgesReport(f.joins, f.claimedDifferently, f.sidesApart, f.joinsTotal,
                              textureFilterName(o) != "nearest");
    text += formatCut(512,
                      "  VRAM copies %llu (%llu replayed at the internal scale)  page-wrapping textured primitives "
                      "%llu\n",
                      ull(f.flaggedUploads), ull(b.copiesReplayed), ull(f.wrappingDraws));
    text += formatCut(512, "  linked vertices the GTE saturated: %llu;  textures decoded with a filter margin: %llu\n",
                      ull(f.overflowVertices), ull(b.textureCache.widened));
    if (o.terrainMode == TerrainMode::modern) {
        const D3D11Ground& w = b.ground;
        const std::string note = groundNote(b, w.tileError);
        const char* sampled = !w.tileSampler                                        ? "not yet"
                              : w.tileFilter == plat::gfx::D3d11Filter::Point       ? "nearest, no mip"
                              : w.tileFilter == plat::gfx::D3d11Filter::Anisotropic ? "anisotropic"
                                                                                    : "trilinear";
        text += formatCut(512,
                          "  tile gpu: shaders %s, uploaded %llu times (%llu of the chunks made again alone, %llu "
                          "vertices and %llu indices now; atlas %ux%u, %u mip levels, sampled %s; the last in %.1f "
                          "ms); last frame %u chunk draws, %u triangles, %u mask-bit draws; %llu frames drawn, %llu of "
                          "them at the camera pass's marker (the game drew no ground primitive)%s%s\n",
                          w.tileProgramsMade ? "compiled" : "not compiled", ull(w.tileUploads), ull(w.tileChunkUpdates),
                          ull(w.tileVertexCount), ull(w.tileIndexCount), w.tileAtlasWidth, w.tileAtlasHeight,
                          w.tileColourLevels, sampled, w.tileUploadMs, w.counts().tileDraws, w.counts().tileTriangles,
                          w.counts().stencilTiles, ull(w.counts().tileFrames), ull(w.counts().tileMarkerFrames),
                          note.empty() ? "" : " - ", note.c_str());
    }
    if (o.terrainMode == TerrainMode::advanced)
        text += terrainBlock(b);
    b.gpuTiming.settle();
    text += b.gpuTiming.report("  ");
    text += b.presentTimings.report("  ");
    text += consoleFrameReport(b.scene);
    text += frameTopic(b.scene);
    if (o.skyMode == SkyMode::physical)
        text += formatCut(512,
                          "      tables: %llu bakes, %llu read back; correction texture %d rows; %llu backdrop batches "
                          "this backend could not draw with the medium after the resolve layer had routed them to "
                          "it%s%s\n",
                          ull(b.atmoRenders), ull(b.skyReadBacks), b.correctionRows, ull(b.passesAdjusted),
                          b.atmoStatus.empty() ? "" : " - ", b.atmoStatus.c_str());
    if (o.sunMode == SunMode::advanced) {
        text += sunShowLines(b);
        text += describeCameras(projectionCamerasOf(b.scene.passCameras), b.scene.captureDepth,
                                sunBodyLensOf(b.scene.sunDraws), b.scene.standingLight);
        text += drawnWithLine(b);
    }
    return text;
}

} // namespace qv
