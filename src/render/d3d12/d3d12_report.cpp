// The main renderer report of this backend: the device, the frames, the presentation and
// what the modern world's passes keep.
#include "render/d3d12/d3d12_impl.h"

#include "base/format_text.h"
#include "platform/gfx/vk/vulkan_d3d12_executor.h"
#include "platform/gfx/vk/vulkan_device.h"
#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/model/d3d12_model_door.h"
#include "render/d3d12/rays/d3d12_rays_door.h"
#include "render/display/render_scale.h"
#include "render/frame/depth_record.h"
#include "render/frame/projection_camera.h"
#include "render/frame/standing_light_note.h"
#include "render/frame/wide_view.h"
#include "render/present/present_report.h"
#include "render/reports/cameras_report.h"
#include "render/reports/depth_status.h"
#include "render/reports/display_lines.h"
#include "render/reports/ledger_status.h"
#include "render/reports/scene_status.h"
#include "render/reports/small_texts.h"
#include "render/reports/window_output.h"
#include "world/ground/terrain_stage.h"

namespace qv {

// What became of the forest's CPU assets: refused or failed, being built, or their status.
std::string D3D12Renderer::Impl::treeAssetsText() const
{
    if (!forestReason.empty())
        return forestReason;
    if (trees.failed)
        return "forest assets failed: " + trees.failure;
    if (trees.ready)
        return trees.assets.status;
    return trees.build.valid() ? "loading on a worker" : "not loaded";
}

// Why the advanced ground is not drawn: its device objects refused, its upload refused, else
// the stage's own reason; empty while it is drawn.
std::string D3D12Renderer::Impl::groundNote() const
{
    if (!terrainReason.empty())
        return terrainReason;
    if (!groundUploadError.empty())
        return groundUploadError;
    const TerrainStage* stage = resolve.terrain.get();
    return stage ? stage->whyNotDrawn() : "this backend has no terrain stage";
}

std::string D3D12Renderer::Impl::mainReport()
{
    const D3D12AdapterFacts& adapter = maker.adapter();
    const D3D12DeviceFeatures& features = gpu.features();
    std::string text = strprintf(
        "d3d12: adapter %s (%llu MB, %s); feature level %s, shader model %u.%u, binding tier %u, enhanced barriers "
        "%s, GPU upload heap %s (the frame's ring %s), ray tracing tier %u.%u, mesh shaders tier %u, VRS tier %u; "
        "runtime SDK %u\n",
        adapter.text.empty() ? "none" : adapter.text.c_str(), static_cast<unsigned long long>(adapter.memoryMb),
        adapter.performance ? "performance" : "default", featureLevelName(features.featureLevel),
        features.shaderModel >> 4, features.shaderModel & 15, features.bindingTier,
        features.enhancedBarriers ? "yes" : "no", features.gpuUploadHeaps ? "yes" : "no",
        gpu.uploadHeapType() == D3D12_HEAP_TYPE_GPU_UPLOAD ? "in it" : "in system memory", features.raytracingTier / 10,
        features.raytracingTier % 10, features.meshShaderTier, features.shadingRateTier, features.sdkVersion);
    text += strprintf(
        "  frames %llu  batches %llu  vertices %llu  presents %llu  syncs %llu  draw failures %llu  "
        "built over %llu\n",
        static_cast<unsigned long long>(frameFlow.built()), static_cast<unsigned long long>(builder.batchesTotal),
        static_cast<unsigned long long>(builder.verticesTotal), static_cast<unsigned long long>(chain.presents()),
        static_cast<unsigned long long>(frameFlow.redraws()),
        static_cast<unsigned long long>(drawFailures + maker.refusedWork()),
        static_cast<unsigned long long>(frameFlow.neverDrawn()));
    // What the last frame ran, pass by pass, as its draws were recorded.
    text += "  " + framePasses.line() + "\n";
    text += strprintf("  textures: decoded %llu uploaded %llu missing %llu; cached %zu by identity, %zu by content; "
                      "%llu primitives through a palette no upload owns (%llu the pack has an image for)\n",
                      static_cast<unsigned long long>(textureCache.asked),
                      static_cast<unsigned long long>(textureCache.made),
                      static_cast<unsigned long long>(builder.drawsWithoutTexture), textureCache.byKey.size(),
                      textureCache.byContent.size(), static_cast<unsigned long long>(textureCache.unownedPaletteDraws),
                      static_cast<unsigned long long>(textureCache.unownedPalettePackDraws));
    const RendererOptions& options = planes.options();
    text += strprintf("  internal scale %ux, MSAA %ux, %.0f MB%s%s; display %d,%d %dx%d %s; %s\n",
                      options.internalScale, options.msaa, double(planes.estimate()) / 1048576.0,
                      planes.message().empty() ? "" : " - ", planes.message().c_str(), display.x, display.y,
                      display.width, display.height, display.colour24 ? "24-bit" : "15-bit",
                      chain.windowText().c_str());
    for (const std::string& line : planes.softwareDefaults.lines())
        text += "  " + line + "\n";
    text += "  " + chain.presentLine() + "\n";
    if (maker.runsOnCpu())
        text += "  " + maker.executor()->device().rasterThreads() + "\n";
    text += outputReport();
    text += strprintf("  copies %llu (%llu at the internal scale); pipelines %zu; barriers %llu; debug messages %llu\n",
                      static_cast<unsigned long long>(consoleCopies.rectCopies),
                      static_cast<unsigned long long>(consoleCopies.scaledRectCopies), pipelines.graphicsCount(),
                      static_cast<unsigned long long>(gpu.counters().barriersQueued),
                      static_cast<unsigned long long>(gpu.debugMessages().count +
                                                      (gpu.collectsMessages() ? 0 : maker.refusedWork())));
    const RendererOptions& o = options;
    text += sharedEdgesReport(builder.joins, builder.claimedDifferently, builder.sidesApart, builder.joinsTotal,
                              textureFilterName(o) != "nearest");
    // The tracer's gate and the path passes' record of their last frame.
    if (o.pathTracing)
        text += "  path tracing: " +
                pathTracerText(models ? models->pathGate() : PathTracerGate{},
                               models ? models->pathPasses().record() : PathPassRecord{}) +
                "\n";
    text += "  shaders: " + shaderMode() + "\n";
    const LedgerRect shown{display.x, display.y, display.x + display.width, display.y + display.height};
    if (picturesStarted > 0) {
        const FrameWalkCounts& walked = frameWalk.counts();
        text += strprintf("  presentation: each frame of the engine's world in a picture of its own (%llu frames, %llu "
                          "continued by a frame that painted over one), the linear world in FP16, display-domain HUD; "
                          "%s displayed rectangle; writes outside a world while drawing it %llu, across its edge "
                          "%llu\n",
                          static_cast<unsigned long long>(picturesStarted),
                          static_cast<unsigned long long>(picturesContinued), displayIsHeldPicture() ? "HDR" : "legacy",
                          static_cast<unsigned long long>(walked.outside),
                          static_cast<unsigned long long>(walked.across));
        text += strprintf("  worlds replaced by a write outside a world: %llu",
                          static_cast<unsigned long long>(frameRecords.overWorldNotes()));
        if (!frameRecords.overWorldNote().empty())
            text += ", the last a " + frameRecords.overWorldNote();
        text += "\n";
    }
    text += frameLedgerStatus(resolve.ledger, shown);
    text += picturesStatus(resolve.pictures.counts);
    const D3D12TileGround& tiles = tileGround;
    text += strprintf("  modern ground: %s; %llu uploads (%llu of the chunks made again alone, %llu vertices and %llu "
                      "indices now; the last %.1f ms), atlas %ux%u with %u levels; drawn in %llu frames, the last %u "
                      "chunks, %u triangles, %u in the mask-bit pass%s%s\n",
                      tiles.vertices.resource ? "on the device" : "none",
                      static_cast<unsigned long long>(tiles.uploads),
                      static_cast<unsigned long long>(tiles.chunkUploads),
                      static_cast<unsigned long long>((tiles.vertices.size + tiles.tailVertices.size) / 24),
                      static_cast<unsigned long long>((tiles.indices.size + tiles.tailIndices.size) / 4),
                      tiles.lastUploadMs, tiles.atlasWidth, tiles.atlasHeight, tiles.atlasLevels,
                      static_cast<unsigned long long>(modernGround.frames), modernGround.chunks, modernGround.triangles,
                      modernGround.maskChunks, tiles.reason.empty() ? "" : " - ", tiles.reason.c_str());
    if (o.terrainMode == TerrainMode::advanced)
        text += terrain.groundReport(o, groundNote(), groundUploadMs, treeAssetsText(), groundPatches);
    if (o.sunMode == SunMode::advanced) {
        text += sunPost.reportLines(o, builder.mainView.count, builder.mainView.largestKey);
        text += describeCameras(projectionCamerasOf(resolve.passCameras), resolve.captureDepth,
                                sunBodyLensOf(resolve.sunDraws), resolve.standingLight);
    }
    if (o.skyMode == SkyMode::physical) {
        // The tables rendered, the sky table's sun checks read back, and the sky passes a
        // record's pass list turned plain for want of the frame's atmosphere.
        text += strprintf("      tables: %llu bakes, %llu read back; correction texture %d rows; %llu backdrop batches "
                          "this backend could not draw with the medium after the resolve layer had routed them to "
                          "it%s%s\n",
                          static_cast<unsigned long long>(atmosphere.rendered),
                          static_cast<unsigned long long>(atmosphere.sunChecks), int(atmosphere.skyRecords.height),
                          static_cast<unsigned long long>(batchCounts.extraPasses),
                          atmosphere.reason.empty() ? "" : " - ", atmosphere.reason.c_str());
        if (resolve.atmosphere.metered())
            text += strprintf("      meter: %llu readings taken, %llu frames unmetered with the ring full, %llu waits "
                              "for a reading due and not yet drawn (a %ux%u grid, %u slots, handed on %u frames "
                              "after)\n",
                              static_cast<unsigned long long>(exposureMeter.draws),
                              static_cast<unsigned long long>(exposureMeter.ringFull),
                              static_cast<unsigned long long>(exposureMeter.waitsForDue), D3D12ExposureMeter::width,
                              D3D12ExposureMeter::height, 5u, 4u);
    }
    // The view on display: the frame's own picture's map, else the display at the internal
    // scale.
    ViewRect view{float(display.x), float(display.y), float(display.width), float(display.height),
                  float(std::max(1u, o.internalScale))};
    if (frameDestination.ownPicture) {
        const DisplayMap& map = frameDestination.pictureMap;
        view = {map.sourceLeft(), map.sourceTop(), map.sourceWidth(), map.sourceHeight(), map.scaleX};
    }
    const bool nativeOnDisplay = resolve.pictures.classifyRect(shown) >= 0;
    const PictureTargetSet& own = pictureTargets.set;
    text += wideViewStatus(resolve.wide, view, nativeOnDisplay, own.width, own.height, own.error,
                           aspectNote(o, resolve.pictureAsk.asked));
    DepthPlaneDescription plane;
    plane.float32 = planes.depthViewFormat() == DXGI_FORMAT_D32_FLOAT_S8X24_UINT;
    plane.readable = planes.depthPlane.shaderViewSlot != 0;
    plane.samples = std::max(1u, o.msaa);
    DepthRecord resolved;
    resolved.resolves = depthResolves.resolves();
    if (depthResolves.any()) {
        resolved.cameraConfidence = depthResolves.last().camera.known;
        resolved.camera = modelCamera.source;
    }
    text += depthStatus(&o, resolved, plane);
    text += strprintf("    depth passes: the last frame %u (cleared %u times mid-frame); %llu clears over the run in "
                      "%llu frames\n",
                      o.depth ? builder.depthClears + 1 : 0u, builder.depthClears,
                      static_cast<unsigned long long>(builder.depthClearsTotal),
                      static_cast<unsigned long long>(builder.framesBuilt));
    const bool modelsMotion = motionVectorsOn();
    text += motion.describe(modelsMotion || o.motionVectors || o.motionShow != 0, o.depth);
    if (motion.insetFrames != 0)
        text += strprintf("    an inset's pixels (a mirror) given no motion, another camera's: %llu frames\n",
                          static_cast<unsigned long long>(motion.insetFrames));
    const float levels[2] = {o.vrsLevels, o.vrsLevels / 3.0f};
    text += rateState.describe(levels, gpu.features().additionalShadingRates);
    if (!shadingRates.note().empty())
        text += "    vrs: " + shadingRates.note() + "\n";
    if (modelsMotion) {
        const D3D12ModelPass::MotionCounts counted = models ? models->motionCounts() : D3D12ModelPass::MotionCounts{};
        text += strprintf("    the models' own motion (docs/MODERN_ENGINE.md 5): %u models, %u with their pose the "
                          "frame before, %u calls in the last frame drawn so; %llu frames%s%s\n",
                          counted.models, counted.withPrevious, counted.calls,
                          static_cast<unsigned long long>(motion.modelFrames), motion.modelsNote.empty() ? "" : " - ",
                          motion.modelsNote.c_str());
    }
    text += renderScale().report(worldTargetBytes(worldCarry), worldCarry.coloursBySample);
    if (rounding.measured)
        text += "    the device's eight-bit rounding (the modern world's linear light, shaders/display_light): " +
                describeRounding(rounding) + "\n";
    if (o.upscaler == Upscaler::dlss || streamline.loaded())
        text += dlssLines(o);
    text += "  " + reflex.describe(maker.reflexStatus()) + "\n";
    const bool reflexNoted = !reflex.reason().empty() || reflex.frameIndex() != ReflexPacer::firstFrameIndex;
    if (o.reflex != 0 && !reflex.started() && !reflexNoted)
        text += "    renderer.reflex was turned on after the device was made without it (the modern or the advanced "
                "mode switched to from one that does not ask, or a file): it takes a restart\n";
    else if (reflex.started())
        text += std::string("    renderer.reflex in force: ") +
                (reflex.mode() == 2   ? "boost"
                 : reflex.mode() == 1 ? "on"
                                      : "off (pictures begun on the chain's room)") +
                "\n";
    if (modelPass)
        text += modelPass->report();
    // The set keeps no text of its own nor a count of its planes made again.
    const uint64_t setFailures = upscaleSet.failedDraws + worldCarry.drawsRefused;
    if (o.upscaler != Upscaler::none && setFailures > 0)
        text += strprintf("    the set: %s; %llu draws failed; the resolved planes made again at a new size %llu "
                          "times\n",
                          "made", static_cast<unsigned long long>(setFailures), 0ull);
    if (!motion.note.empty())
        text += "    motion: " + motion.note + "\n";
    text += "  " + surfaceReport(surface) + "\n";
    // The frames still pending are waited for, so that the timings cover every frame drawn.
    if (gpuClock.working())
        timing.settle();
    text += timing.report("  ");
    text += frameTimes.report("  ");
    text += frameTimes.named.report("  ");
    return text;
}

std::string D3D12Renderer::Impl::dlssLines(const RendererOptions& o) const
{
    std::string text = "  " + streamline.describe() + "\n";
    text += describeRayReconstructionGuides();
    const std::vector<std::string> messages = streamline.lastMessages();
    const std::string exposure = o.dlssExposureMeter ? strprintf("the frame's (%.4g; debug.dlss_exposure = meter)",
                                                                 double(resolve.atmosphere.metering.exposure))
                                                     : std::string("DLSS's own");
    // DLSS's state text: why the last evaluation placed nothing, else why the guides were refused.
    const std::string& state = !upscalerEval.note().empty() ? upscalerEval.note() : rrGuides.upscalerText();
    text += strprintf("    DLSS drew %llu frames, the plain filter %llu in its place; renderer.dlss_model %s; "
                      "exposure %s%s%s%s%s\n",
                      static_cast<unsigned long long>(streamline.evaluates()),
                      static_cast<unsigned long long>(upscalerEval.fallbacks()), dlssModelName(o), exposure.c_str(),
                      messages.empty() ? "" : " - the last: ", messages.empty() ? "" : messages.back().c_str(),
                      state.empty() ? "" : "; ", state.c_str());
    const D3D12RrPasses& rr = rrPasses;
    if (o.ptMoverShade)
        text += strprintf("    the shade of moving bodies (debug.pt_mover_shade): %u moving instances in the top "
                          "level; made by the path in %llu frames, put over Ray Reconstruction's picture in %llu\n",
                          models ? models->rays().topLevels.movingInstances() : 0u,
                          static_cast<unsigned long long>(models ? models->pathPasses().record().moverFrames : 0),
                          static_cast<unsigned long long>(rr.givesWithShade));
    if (o.rrPreExposure)
        text += strprintf("    Ray Reconstruction told its colour's scale as its pre-exposure "
                          "(debug.rr_pre_exposure): %.4g\n",
                          double(rr.scale));
    const float lastCeiling = rr.ceilingCount > 0 ? rr.recentCeilings[(rr.ceilingCount - 1) % 8] : 0.0f;
    if (lastCeiling > 0)
        text += strprintf("    Ray Reconstruction's ceiling: %.4g times the display's white (debug.rr_ceiling), %.4g "
                          "in the world's units at the last frame's exposure of %.4g; %llu frames handed so and "
                          "given back what was over; its scale %.4g (debug.rr_scale: the colour handed times it, "
                          "following the exposure; 0 none)\n",
                          double(o.rrCeiling), double(rr.ceilingInWorld), double(resolve.atmosphere.metering.exposure),
                          static_cast<unsigned long long>(rr.givesWithCeiling), double(rr.scale));
    else if (rr.ceilingCount > 0)
        text += strprintf("    Ray Reconstruction's ceiling: none in the last frame (debug.rr_ceiling %.4g; %llu "
                          "frames with one)\n",
                          double(o.rrCeiling), static_cast<unsigned long long>(rr.givesWithCeiling));
    if (o.upscaler == Upscaler::dlss && !streamline.dlssReady())
        text += "    DLSS (renderer.upscaler = dlss, or Ray Reconstruction) was asked for after the device was made "
                "without it: it takes a restart\n";
    return text;
}

RenderScale D3D12Renderer::Impl::renderScale() const
{
    // The plan keeps no split of its frames by the view's shape, nor the carries' sizes:
    // every carried frame counts as drawn 4:3, and the rest print as nothing done.
    const UpscalePlan& p = upscalePlan;
    RenderScale scale;
    scale.mode = p.effectiveMode == 2   ? RenderScale::Mode::dlss
                 : p.effectiveMode == 1 ? RenderScale::Mode::plain
                                        : RenderScale::Mode::off;
    scale.scale = p.renderScale;
    scale.ownSet = p.active;
    scale.linear = p.linearWorld;
    scale.samples = int32_t(p.samples);
    scale.mipBias = p.mipBias;
    scale.denseMipBias = p.mipBiasHigher;
    scale.jitter = p.jitterOn;
    scale.phases = p.phases;
    scale.jitterX = p.jitterX;
    scale.jitterY = p.jitterY;
    scale.narrowFrames = p.carried[0] + p.carried[1];
    scale.lightFrames = p.carriedLinearWorld;
    scale.notDrawn = p.noTargets;
    scale.notDrawnReason = p.active ? std::string() : p.reason;
    scale.carries = worldCarry.carries;
    scale.carryFromWidth = worldCarry.width;
    scale.carryFromHeight = worldCarry.height;
    return scale;
}

std::string D3D12Renderer::Impl::shaderMode() const
{
    return programSet.dxil() ? "dxil" : "dxbc";
}

std::string D3D12Renderer::Impl::shadersReport() const
{
    const ProgramLog& log = programSet.programLog();
    uint32_t fromStore = 0;
    double ms = 0;
    for (const ProgramLogEntry& entry : log) {
        fromStore += entry.fromStore;
        ms += entry.ms;
    }
    std::string text = strprintf("d3d12 shaders: %s; the store %s; %zu programs, %u from the store, %.1f ms\n",
                                 shaderMode().c_str(), programSet.setup().cacheFolder.string().c_str(), log.size(),
                                 fromStore, ms);
    for (const ProgramLogEntry& entry : log)
        text += entry.line + "\n";
    return text;
}

std::string D3D12Renderer::Impl::outputReport() const
{
    return qv::outputReport(hostWindow, maker.factory());
}

} // namespace qv
