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
        o.internalScale, 1024 * o.internalScale, 512 * o.internalScale, double(b.planes.made().bytes) / 1048576.0,
        o.msaa, o.consoleGeometry ? "console geometry" : "float geometry",
        o.trueColour ? "true colour" : "console colour (dither, 15-bit)",
        o.perspective ? "perspective-correct" : "affine", o.depth ? "depth buffer" : "painter's order",
        textureFilterName(o).c_str(), "", outputFilterName(o.outputFilter), b.targetStatus.empty() ? "" : "  - ",
        b.targetStatus.c_str());
    for (const std::string& line : b.softwareDefaults.lines())
        text += "  " + line + "\n";
    return text;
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
                      b.scene.stage.worldClock, ull(b.frameRecord.framesBuilt()), ull(b.frameCounter));
    text += textureLines(b);
    SceneSizeAsk sizes;
    sizes.windowWidth = b.chain.buffer().width;
    sizes.windowHeight = b.chain.buffer().height;
    text += formatCut(512,
                      "  display %u,%u %ux%u %s  window %ux%u  scene %ux%u  %s  hooked %s  the last present "
                      "held %d refreshes  presents %llu  shaded prims in 24-bit %llu\n",
                      unsigned(b.displayX), unsigned(b.displayY), unsigned(b.displayWidth), unsigned(b.displayHeight),
                      b.displayColour24 ? "24-bit" : "15-bit", b.chain.buffer().width, b.chain.buffer().height,
                      sceneWidth(sizes), sceneHeight(sizes), b.chain.refreshLine().c_str(),
                      b.textureCache.capture ? "yes" : "no", b.chain.lastInterval(), ull(b.chain.presents()),
                      ull(f.draws24));
    text += "  " + b.chain.presentLine() + "\n";
    FramesInFlight gate;
    gate.marked = b.gpuWait.framesMarked;
    gate.waited = b.gpuWait.waitsSlept;
    gate.waitedMs = b.gpuWait.msWaited;
    gate.notYet = b.gpuWait.ranOut;
    gate.unanswered = b.gpuWait.markerErrors;
    gate.started = b.gpuWait.framesMarked != 0;
    gate.eventQuery = b.gpuWait.ready();
    text += b.chain.framesInFlightLines(gate);
    // A quiet frame is drawn after its present; every other frame before, under the picture.
    text += presentsThatDrewReport(b.frameRecord.quietFrames(), b.frameRecord.drawnFrames());
    text += scaleLine(b);
    text += frameLedgerStatus(b.scene.ledger, b.displayRect());
    text += picturesStatus(b.scene.pictures.counts);
    const bool nativeOnDisplay = b.scene.pictures.classifyRect(b.displayRect()) >= 0;
    const D3D11PictureTargets::Set& own = b.pictureTargets.set();
    text += wideViewStatus(b.scene.wide, viewOnDisplay(b), nativeOnDisplay, own.width, own.height,
                           b.pictureTargets.status(), aspectNote(o, b.frameRecord.wideAsked()));
    DepthPlaneDescription plane;
    plane.float32 = b.planes.depthFormat() == DXGI_FORMAT_D32_FLOAT_S8X24_UINT;
    plane.readable = b.planes.made().depth != nullptr;
    plane.samples = std::max(1u, o.msaa);
    plane.note = b.planes.depthStatus();
    DepthResolves resolved;
    resolved.resolves = b.depthResolves.resolves();
    if (b.depthResolves.any()) {
        resolved.cameraConfidence = b.depthResolves.last().camera.known;
        resolved.camera = b.sceneDepth.camera.label;
    }
    text += depthStatus(&o, resolved, plane);
    // The HUD pass's last draw: its triangles, its planes' samples and size; before it drew,
    // none at the settings' samples over the back buffer.
    const D3D11HudRenderer::Stats& hud = b.hud.overlay().stats();
    text += "  " + (hud.width > 0
                        ? b.scene.hud.status(uint32_t(hud.triangles), hud.samples, hud.width, hud.height)
                        : b.scene.hud.status(0, std::max(1u, o.msaa), b.chain.buffer().width, b.chain.buffer().height));
    if (!b.hud.reason().empty())
        text += "  hud overlay: " + b.hud.reason() + "\n";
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
                      ull(f.flaggedUploads), ull(b.consoleDraw.counts().copiesReplayed), ull(f.wrappingDraws));
    text += formatCut(512,
                      "  console draws: last frame %u passes drawn with the one before them in one draw (the same "
                      "state over the vertices that follow), %llu over the run; %llu texture passes not drawn, their "
                      "texture holding no texel they keep\n",
                      b.consoleRun.joinedLastFrame, ull(b.consoleRun.joined),
                      ull(b.consoleDraw.counts().skippedPasses));
    text += formatCut(512, "  linked vertices the GTE saturated: %llu;  textures decoded with a filter margin: %llu\n",
                      ull(f.overflowVertices), ull(b.textureCache.widened));
    if (o.terrainMode == TerrainMode::modern) {
        text += b.ground.tileLines(b.scene.terrain.get());
    }
    if (o.terrainMode == TerrainMode::advanced)
        text += b.ground.terrainLines(o, b.scene.terrain.get());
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
                          ull(b.skyTables.renders()), ull(b.skyTables.readBacks()), b.skyTables.correctionRows(),
                          ull(b.consoleDraw.counts().passesAdjusted), b.skyTables.status().empty() ? "" : " - ",
                          b.skyTables.status().c_str());
    if (o.sunMode == SunMode::advanced) {
        text += sunShowLines(b);
        text += describeCameras(projectionCamerasOf(b.scene.passCameras), b.scene.captureDepth,
                                sunBodyLensOf(b.scene.sunDraws), b.scene.standingLight);
        text += drawnWithLine(b);
    }
    return text;
}

} // namespace qv
