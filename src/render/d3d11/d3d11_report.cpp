// The whole `renderer info` report of this backend, line by line in its fixed order. Counts
// of passes this backend does not run yet (the advanced ground's, the atmosphere tables')
// read as none, and their notes say why.
#include "base/format_text.h"
#include "platform/gfx/vk/vulkan_device.h"
#include "platform/gfx/vk/vulkan_executor.h"
#include "render/d3d11/d3d11_impl.h"
#include "render/d3d11/d3d11_info.h"
#include "render/display/display_map.h"
#include "render/frame/depth_record.h"
#include "render/frame/kept_two_d.h"
#include "render/frame/standing_light_note.h"
#include "render/frame/wide_view.h"
#include "render/present/frames_in_flight.h"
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
#include "render/reports/window_output.h"
#include "world/ground/terrain_stage.h"

#include <algorithm>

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

} // namespace

std::string D3D11Renderer::Impl::windowLines()
{
    std::string text = "  " + surfaceReport(presentWindow) + "\n";
    if (parent) {
        plat::gfx::Ref<plat::gfx::DxgiFactory> factory = makeFactory ? makeFactory() : nullptr;
        text += "  " + overlayPlanesReport(*parent, factory.get()) + "\n";
    } else {
        text += "  overlay planes: no window to ask about\n";
    }
    return text;
}

std::string D3D11Renderer::Impl::textureLines()
{
    const auto& cache = textureCache;
    std::string text = formatCut(512,
                                 "  textures: decoded %llu uploaded %llu missing %llu; cached %zu by identity, %zu by "
                                 "content; last frame's by-content map %zu; %llu primitives through a palette no "
                                 "upload owns (%llu the pack has an image for)\n",
                                 ull(cache.asked), ull(cache.made), ull(builder.drawsWithoutTexture),
                                 cache.byKey.size(), cache.byContent.size(), cache.drawIds[1].size(),
                                 ull(cache.unownedPaletteDraws), ull(cache.unownedPalettePackDraws));
    TexturesReportInputs in = texturesInputsOf(replacements, cache.stats(), scene.movies, &options,
                                               scene.caps.lines != 0);
    const FeedbackPictures& feedback = scene.feedback;
    in.readsOwnPictures = scene.caps.feedback != 0;
    in.feedbackPictures = feedback.named;
    in.spritesReadingPictures = feedback.fromPicture + feedback.fromConsole;
    in.drawnFromConsole = feedback.fromConsole;
    return text + texturesReport(in);
}

std::string D3D11Renderer::Impl::scaleLine() const
{
    const RendererOptions& o = options;
    std::string text = formatCut(
        512, "  internal scale %ux (%ux%u, %.0f MB)  MSAA %ux  %s  %s  %s  %s  filter %s%s  output %s%s%s\n",
        o.internalScale, 1024 * o.internalScale, 512 * o.internalScale, double(planes.made().bytes) / 1048576.0, o.msaa,
        o.consoleGeometry ? "console geometry" : "float geometry",
        o.trueColour ? "true colour" : "console colour (dither, 15-bit)",
        o.perspective ? "perspective-correct" : "affine", o.depth ? "depth buffer" : "painter's order",
        textureFilterName(o).c_str(), "", outputFilterName(o.outputFilter), targetStatus.empty() ? "" : "  - ",
        targetStatus.c_str());
    for (const std::string& line : softwareDefaults.lines())
        text += "  " + line + "\n";
    return text;
}

namespace {

// The light of the frame on display.
} // namespace

std::string D3D11Renderer::Impl::drawnWithLine() const
{
    const SunBodyRecord& record = displayedFrameRecord();
    if (!record.drawn)
        return formatCut(512,
                         "    drawn with: no light on the displayed buffer (display %u,%u); the frame just built is "
                         "in the other half\n",
                         unsigned(displayX), unsigned(displayY));
    const float width = float(displayWidth), height = float(displayHeight);
    const float u = width != 0 ? (record.x - float(displayX)) / width : 0.0f;
    const float v = height != 0 ? (record.y - float(displayY)) / height : 0.0f;
    // The frame just built is the one whose world the ledger holds at the display.
    const bool thisFrame = scene.ledger.pictureFor(worldRect) == scene.ledger.pictureFor(displayRect());
    return formatCut(512, "    drawn with: %s at %.0f,%.0f  display %u,%u  u %.3f v %.3f  ghosts %.2f\n",
                     thisFrame ? "this frame's light" : "the previous frame's", double(record.x), double(record.y),
                     unsigned(displayX), unsigned(displayY), double(u), double(v), double(record.weight));
}

namespace {

// The console rectangle the last frame's picture shows and its target pixels a unit: the
// frame's own picture's map when it drew one, else the display at the internal scale.
} // namespace

ViewRect D3D11Renderer::Impl::viewOnDisplay() const
{
    ViewRect view;
    if (ownPicture) {
        const DisplayMap& map = ownMap;
        view = {map.sourceLeft(), map.sourceTop(), map.sourceWidth(), map.sourceHeight(), map.scaleX};
    } else {
        view = {float(displayX), float(displayY), float(displayWidth), float(displayHeight),
                float(std::max(1u, options.internalScale))};
    }
    return view;
}

std::string D3D11Renderer::Impl::mainReport()
{
    const RendererOptions& o = options;
    const ConsoleFrameBuilder& f = builder;
    std::string text = formatCut(512,
                                 "d3d11: frames built %llu (last %lld, %u primitives, %zu batches, %zu vertices)  "
                                 "syncs %llu\n",
                                 ull(f.framesBuilt), static_cast<long long>(f.frameNumber), f.drawCount,
                                 f.batches.size(), f.vertices.size(), ull(reseeds));
    text += formatCut(512, "  adapter: %s (%llu MB dedicated), %s\n",
                      adapterText.empty() ? "unknown" : adapterText.c_str(), ull(adapterMb),
                      adapterAsked ? "asked for by performance" : "the default adapter");
    text += windowLines();
    text += formatCut(512, "  world clock: %.3f s; %llu frames built against %llu guest vblanks\n",
                      scene.stage.worldClock, ull(frameRecord.framesBuilt()), ull(frameCounter));
    text += textureLines();
    SceneSizeAsk sizes;
    sizes.windowWidth = chain.buffer().width;
    sizes.windowHeight = chain.buffer().height;
    text += formatCut(512,
                      "  display %u,%u %ux%u %s  window %ux%u  scene %ux%u  %s  hooked %s  the last present "
                      "held %d refreshes  presents %llu  shaded prims in 24-bit %llu\n",
                      unsigned(displayX), unsigned(displayY), unsigned(displayWidth), unsigned(displayHeight),
                      displayColour24 ? "24-bit" : "15-bit", chain.buffer().width, chain.buffer().height,
                      sceneWidth(sizes), sceneHeight(sizes), chain.refreshLine().c_str(),
                      textureCache.capture ? "yes" : "no", chain.lastInterval(), ull(chain.presents()), ull(f.draws24));
    text += "  " + chain.presentLine() + "\n";
    if (executorScope && executor->device().cpu())
        text += "  " + executor->device().rasterThreads() + "\n";
    FramesInFlight gate;
    gate.marked = gpuWait.framesMarked;
    gate.waited = gpuWait.waitsSlept;
    gate.waitedMs = gpuWait.msWaited;
    gate.notYet = gpuWait.ranOut;
    gate.unanswered = gpuWait.markerErrors;
    gate.started = gpuWait.framesMarked != 0;
    gate.eventQuery = gpuWait.ready();
    text += chain.framesInFlightLines(gate);
    // A quiet frame is drawn after its present; every other frame before, under the picture.
    text += presentsThatDrewReport(frameRecord.quietFrames(), frameRecord.drawnFrames());
    text += scaleLine();
    // The 2D batches a frame's own picture moved to the mirror, or drew in both, while it was
    // drawing into its picture, and the held worlds other writes replaced.
    const D3D11ConsoleDraw::Counts& drawn2d = consoleDraw.counts();
    const uint64_t worldsReplaced = scene.ledger.counts.worldsReplaced;
    if (drawn2d.movedToMirror != 0 || drawn2d.drawnInBoth != 0 || worldsReplaced != 0)
        text += formatCut(512,
                          "  the world's own target (a wide frame's): writes outside it while drawing it %llu, across "
                          "its edge %llu\n  worlds replaced by a write outside a world: %llu\n",
                          ull(drawn2d.movedToMirror), ull(drawn2d.drawnInBoth), ull(worldsReplaced));
    text += frameLedgerStatus(scene.ledger, displayRect());
    text += picturesStatus(scene.pictures.counts);
    const bool nativeOnDisplay = scene.pictures.classifyRect(displayRect()) >= 0;
    const D3D11PictureTargets::Set& own = pictureTargets.set();
    text += wideViewStatus(scene.wide, viewOnDisplay(), nativeOnDisplay, own.width, own.height, pictureTargets.status(),
                           aspectNote(o, frameRecord.wideAsked()));
    DepthPlaneDescription plane;
    plane.float32 = planes.depthFormat() == DXGI_FORMAT_D32_FLOAT_S8X24_UINT;
    plane.readable = planes.made().depth != nullptr;
    plane.samples = std::max(1u, o.msaa);
    plane.note = planes.depthStatus();
    DepthRecord resolved;
    resolved.resolves = depthResolves.resolves();
    if (depthResolves.any()) {
        resolved.cameraConfidence = depthResolves.last().camera.known;
        resolved.camera = sceneDepth.camera.label;
    }
    text += depthStatus(&o, resolved, plane);
    // The HUD pass's last draw: its triangles, its planes' samples and size; when it drew
    // nothing, the triangles the stage last prepared at the settings' samples over the back
    // buffer.
    const D3D11HudRenderer::Stats& drawn = hud.overlay().stats();
    text += "  " + (drawn.width > 0
                        ? scene.hud.status(uint32_t(drawn.triangles), drawn.samples, drawn.width, drawn.height)
                        : scene.hud.status(uint32_t(hud.preparedTriangles()), std::max(1u, o.msaa),
                                           chain.buffer().width, chain.buffer().height));
    if (!hud.reason().empty())
        text += "  hud overlay: " + hud.reason() + "\n";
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
                      ull(f.flaggedUploads), ull(consoleDraw.counts().copiesReplayed), ull(f.wrappingDraws));
    text += formatCut(512,
                      "  console draws: last frame %u passes drawn with the one before them in one draw (the same "
                      "state over the vertices that follow), %llu over the run; %llu texture passes not drawn, their "
                      "texture holding no texel they keep\n",
                      consoleRun.joinedLastFrame, ull(consoleRun.joined), ull(consoleDraw.counts().skippedPasses));
    text += formatCut(512, "  linked vertices the GTE saturated: %llu;  textures decoded with a filter margin: %llu\n",
                      ull(f.overflowVertices), ull(textureCache.widened));
    if (o.terrainMode == TerrainMode::modern) {
        text += ground.tileLines(scene.terrain.get());
    }
    if (o.terrainMode == TerrainMode::advanced)
        text += ground.terrainLines(o, scene.terrain.get());
    gpuTiming.settle();
    text += gpuTiming.report("  ");
    text += presentTimings.report("  ");
    text += consoleFrameReport(scene);
    text += frameTopic(scene);
    if (o.skyMode == SkyMode::physical)
        text += formatCut(512,
                          "      tables: %llu bakes, %llu read back; correction texture %d rows; %llu backdrop batches "
                          "this backend could not draw with the medium after the resolve layer had routed them to "
                          "it%s%s\n",
                          ull(skyTables.renders()), ull(skyTables.readBacks()), skyTables.correctionRows(),
                          ull(consoleDraw.counts().passesAdjusted), skyTables.status().empty() ? "" : " - ",
                          skyTables.status().c_str());
    if (o.sunMode == SunMode::advanced) {
        text += sunShow.reportLines(o, layerPlanes, showStages);
        text += describeCameras(projectionCamerasOf(scene.passCameras), scene.captureDepth,
                                sunBodyLensOf(scene.sunDraws), scene.standingLight);
        text += drawnWithLine();
    }
    return text;
}

} // namespace qv
