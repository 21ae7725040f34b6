// The topics of `renderer info` on this backend, tried in a fixed order on the text as it
// came (no case folding, no trimming): the first that holds answers, and a text no topic
// takes gives the main report. Topics whose records this backend does not keep yet answer
// so in one line.
#include "render/d3d12/d3d12_impl.h"

#include "render/d3d12/ground/d3d12_ground_door.h"
#include "render/d3d12/model/d3d12_model_by_ray_record.h"
#include "render/d3d12/model/d3d12_model_door.h"
#include "render/d3d12/rays/d3d12_rays_door.h"
#include "render/frame/batch_list_world.h"
#include "render/frame/kept_two_d.h"
#include "render/reports/batch_listing.h"
#include "render/reports/console_frame_report.h"
#include "render/reports/display_lines.h"
#include "render/reports/frame_topic.h"
#include "render/reports/info_words.h"
#include "render/reports/model_pass_section.h"
#include "render/reports/present_lines.h"
#include "render/reports/scene_status.h"
#include "render/reports/streets_report.h"
#include "render/scene/model_jump_log.h"
#include "world/ground/terrain_stage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace qv {

namespace {

bool startsWith(const std::string& text, const char* word)
{
    return text.rfind(word, 0) == 0;
}

// The text from the character at `at`, or an empty text for a shorter one.
std::string from(const std::string& text, size_t at)
{
    return text.size() > at ? text.substr(at) : std::string();
}

// What the model pass keeps of its last world run and its effects, as the model report reads it.
ModelPassRecord modelPassRecord(const D3D12ModelPass& pass, bool linearWorld, uint32_t shadowSide)
{
    const D3D12ModelPassState& state = pass.state();
    const ModelPassOutcome& world = state.world;
    ModelPassRecord record;
    record.asked = world.drew || !world.reason.empty();
    record.drawn = world.drew;
    record.whyNot = world.reason;
    record.instances = world.instances;
    record.calls = world.calls;
    record.depthFirst = world.depthFirstCalls;
    record.oneSamplerCalls = world.oneSamplerCalls;
    record.transparent = world.transparent;
    record.wire = world.wire;
    record.exhausts = world.exhausts;
    record.triangles = world.triangles;
    record.shadowCalls = world.shadowCalls;
    record.shadowSlices = world.slices;
    record.shadowsKept = world.shadowsKept;
    record.shadowNote = world.shadowNote;
    const SelfShadowMap& shadows = pass.shadowMap();
    record.shadowArray = true;
    record.shadowLayers = shadows.slices;
    // The map's own side once one was asked for; before it, the side the options give.
    record.shadowSide = shadows.side != 0 ? shadows.side : shadowSide;
    record.shadowArrayNote = shadowArrayNote(shadows.fourRefused, shadows.refusals, shadows.refusal);
    record.light = world.light;
    record.screen = world.screen;
    record.floor = world.floor;
    record.lens = world.lens;
    record.photograph = world.photograph;
    record.skyCaptures = state.environmentBuilds;
    record.skyKey = state.environmentKey;
    // What the frame's own light shades, by the census of the frame's preparation.
    record.debugView = state.census.debugView;
    record.opaqueCalls = state.census.calls[0];
    record.seeThroughCalls = state.census.calls[1];
    record.firstOpaque = state.census.firstModel[0];
    record.firstSeeThrough = state.census.firstModel[1];
    record.linearRadiance = linearWorld;
    record.samples = uint32_t(std::max(1, state.viewSamples));
    record.warnings = pass.notes().texts();
    const D3D12ModelPass::EffectsCounts& effects = pass.effectCounts();
    record.puffs = effects.puffs;
    record.ribbonPieces = effects.ribbons;
    record.flames = effects.flames;
    record.streakQuads = effects.streaks;
    return record;
}

uint64_t completedFence(const D3D12Gpu& gpu)
{
    return gpu.fence() ? gpu.fence()->GetCompletedValue() : 0;
}

} // namespace

// The adapter's own memory as DXGI 1.4 tells it, the adapter found by the device's
// identifier; none without a factory, a device, the adapter or its answer.
std::optional<plat::gfx::VideoMemoryInfo> D3D12Renderer::Impl::adapterLocalMemory() const
{
    namespace gfx = plat::gfx;
    gfx::DxgiFactory* factory = maker.factory();
    ID3D12Device10* device = gpu.device();
    if (!factory || !device)
        return std::nullopt;
    const LUID luid = device->GetAdapterLuid();
    gfx::Ref<gfx::DxgiAdapter> adapter;
    gfx::VideoMemoryInfo local;
    if (gfx::failed(factory->enumAdapterByLuid(uint64_t(uint32_t(luid.HighPart)) << 32 | luid.LowPart, adapter)) ||
        gfx::failed(adapter->queryVideoMemoryInfo(0, gfx::MemorySegment::Local, local)))
        return std::nullopt;
    return local;
}

// The builder's batches and vertices with the routes the frame's walk gave them; the world
// is the one the walk drew, or, when it drew none, the frame's main view. A frame built and not
// drawn yet has no routes, and its world is the one its own batches and main view give.
BatchListing D3D12Renderer::Impl::batchFrame() const
{
    BatchListing frame;
    frame.batches = &builder.batches;
    frame.vertices = &builder.vertices;
    const bool walked = walkedBuild == frameFlow.built();
    if (walked)
        frame.routes = frameWalk.commandMap();
    const uint32_t worldOrder = walked ? frameWalk.start().worldOrder : batchListWorld(builder.batches).worldOrder;
    const LedgerRect world = walked ? frameWalk.start().world : worldRect;
    if (worldOrder != UINT32_MAX) {
        frame.worldEnd = worldOrder;
        frame.world[0] = world.x0;
        frame.world[1] = world.y0;
        frame.world[2] = world.x1;
        frame.world[3] = world.y1;
    } else {
        const MainView& view = builder.mainView;
        frame.worldEnd = view.largestKey;
        std::copy(view.rect, view.rect + 4, frame.world);
    }
    frame.depth = planes.options().depth;
    return frame;
}

InfoWordSources D3D12Renderer::Impl::sharedSources()
{
    InfoWordSources sources;
    sources.presentTimings = &frameTimes;
    sources.gpuTiming = &timing;
    sources.textureExport = &replacements.textureExport;
    sources.terrain = resolve.terrain.get();
    sources.texturesInputs = [this] {
        return texturesInputsOf(replacements, textureCache.stats(), resolve.movies, &planes.options(),
                                resolve.caps.lines != 0);
    };
    return sources;
}

// The linear targets written raw into the folder: the exposure meter's, then the atmosphere's.
std::string D3D12Renderer::Impl::dumpLinear(const std::string& folder)
{
    GroundDump dump(gpu, folder);
    const Display& d = display;
    const int slot = resolve.pictures.classifyRect({d.x, d.y, d.x + d.width, d.y + d.height});
    if (slot >= 0 && slot < int(pictureTargets.slots.size()))
        dump.texture(pictureTargets.slots[size_t(slot)].linearColour, 8, "picture_hdr");
    dump.texture(exposureMeter.target, 16, "meter");
    AtmosphereTables& a = atmosphere;
    dump.texture(a.transmittance, 16, "atmoT");
    dump.texture(a.sky, 16, "atmoSky");
    dump.texture(a.skySurface, 16, "atmoSkySurf");
    dump.texture(a.multiple, 16, "atmoMulti");
    dump.texture(a.airLight, 16, "atmoAirL");
    dump.texture(a.airTransmittance, 16, "atmoAirT");
    dump.texture(a.skyRecords, 16, "atmoCorr");
    return dump.listing().empty() ? std::string("no linear targets made yet\n") : dump.listing();
}

std::string D3D12Renderer::Impl::infoReport(const std::string& topic)
{
    if (startsWith(topic, "depth ")) {
        float x = 0, y = 0;
        if (std::sscanf(topic.c_str() + 6, "%f %f", &x, &y) < 2)
            return "usage: renderer info depth X Y (a VRAM coordinate)\n";
        return depthAtPixel(x, y);
    }
    if (startsWith(topic, "dumpdepth "))
        return dumpDepth(from(topic, 10));
    if (startsWith(topic, "dumplinear "))
        return dumpLinear(from(topic, 11));
    if (topic == "hud")
        return resolve.hud.report();
    if (topic == "overlay")
        return twoDReport(resolve.heldDraws.twoD());
    if (topic == "frames")
        return frameRingReport(frameRecords) +
               presentsThatDrewReport(frameFlow.drawsPutOff(), frameFlow.drawsBeforePresent());
    // The frame's stage (for a frame built from the console's, its own cameras and the models
    // it placed), then its sky, sun and ground as the scene resolve holds them, with the
    // terrain stage's load and its bake.
    if (topic == "frame")
        return consoleFrameReport(resolve) + frameTopic(resolve);
    if (startsWith(topic, "batches")) {
        unsigned first = 0, count = 40;
        if (topic.size() > 7)
            std::sscanf(topic.c_str() + 7, "%u %u", &first, &count);
        return batchListing(batchFrame(), first, count);
    }
    if (topic == "model" || topic == "models") {
        // The pass's report and its smoke and flames, why the main view placed no model, and
        // the insets with the last one's placement.
        std::string text;
        if (models) {
            // What it drew, its path tracer, its memory, its refused draws and its warnings.
            ModelPassRecord record = modelPassRecord(*models, frameDestination.linear, planes.options().selfShadowSide);
            // Reading the report starts the CPU's parts anew.
            record.cpuFrames = models->takeScopeTotals(record.cpuParts);
            text = modelPassDrawnReport(record);
            if (record.drawn) {
                text += modelByRayLines(modelByRayRecord(*models, gpu.rtCounters(), &terrain.worldRt().structureGrid(),
                                                         terrain.counts().modelShadowFrames));
                text += "  path tracing: " + pathTracerText(models->pathGate(), models->pathPasses().record()) + "\n";
                text += models->describeMemory(adapterLocalMemory());
                const D3D12ModelPassState& state = models->state();
                if (state.refusedDraws != 0)
                    text += "  " + std::to_string(state.refusedDraws) + " draws refused: " + state.lastRefusal + "\n";
                text += modelPassWarnings(record);
            }
            const D3D12ModelRays& rays = models->rays();
            RaysLineState traced;
            traced.traced = rays.topLevels.lastFrame() != 0 || rays.topLevels.builds() > 0;
            traced.software = rays.softwareRays;
            traced.ready = rays.topLevels.ready();
            traced.triangles = rays.softTriangles;
            traced.worldTriangles = rays.softWorld ? rays.softWorldTriangles : 0;
            traced.forestTrees = rays.softForest ? rays.softForestTrees : 0;
            traced.reason = rays.topLevels.reason();
            traced.what = tracedByRay(models->state().frameBlock, models->pathGate().on());
            traced.ground = rays.softGroundHeight != nullptr;
            text += models->queuesLine();
            text += raysLineText(traced);
            text += effectsLine(record);
        } else {
            text = modelPass ? modelPass->report() : std::string("  models: no model pass on this backend\n");
        }
        if (!modelViews.worldText().empty())
            text += "  " + modelViews.worldText() + "\n";
        return text + insetsReport(insetDomeSky(resolve), modelViews.insetLine());
    }
    if (startsWith(topic, "ground ") || startsWith(topic, "motorway ")) {
        InfoWordSources sources = sharedSources();
        return sharedInfoWord(topic, sources).value_or(std::string());
    }
    if (startsWith(topic, "streets"))
        return streetsReport(designedStreets(resolve.terrain.get()), from(topic, 7));
    if (topic == "rtdepth" || topic == "rtdepth world" || topic == "rtdepth forest")
        return askRtDepthDump(topic);
    if (startsWith(topic, "modeldump "))
        return models ? models->dumpTextures(gpu, from(topic, 10)) : std::string("the model pass has not drawn\n");
    if (startsWith(topic, "forestrt")) {
        const long count = topic.size() >= 10 ? std::strtol(topic.c_str() + 9, nullptr, 10) : 8;
        return terrain.forestByRay().nearForestReport(gpu, &terrain.forestRt().instances(),
                                                      terrain.forestRt().instanceSlots(),
                                                      uint32_t(std::clamp<long>(count, 0, UINT32_MAX)));
    }
    if (startsWith(topic, "terraindump "))
        return terrain.dumpResources(gpu, from(topic, 12), false);
    if (startsWith(topic, "hazedump "))
        return terrain.dumpResources(gpu, from(topic, 9), true);
    if (topic == "pipeline") {
        std::string out;
        terrain.askPipelineStatistics(out, gpu);
        return out;
    }
    if (startsWith(topic, "dumpmotion "))
        return dumpMotion(from(topic, 11));
    if (startsWith(topic, "dumpmask "))
        return dumpMask(from(topic, 9));
    if (startsWith(topic, "dumpvrs "))
        return dumpShadingRates(from(topic, 8));
    if (startsWith(topic, "dumpset "))
        return dumpSet(from(topic, 8), false);
    if (startsWith(topic, "dumpguides "))
        return dumpGuides(from(topic, 11));
    if (startsWith(topic, "dumpmirror "))
        return dumpSet(from(topic, 11), true);
    if (topic == "shaders")
        return shadersReport();
    if (topic == "textures" || startsWith(topic, "textures ") || startsWith(topic, "cputime") ||
        startsWith(topic, "gputime")) {
        InfoWordSources sources = sharedSources();
        std::string answer = sharedInfoWord(topic, sources).value_or(std::string());
        // The per-frame CPU report is followed by the named parts' line, which reading clears.
        if (startsWith(topic, "cputime") && topic.find("clear") == std::string::npos &&
            topic.find("worst") == std::string::npos && !frameTimes.frames.empty())
            answer += frameTimes.named.report("");
        return answer;
    }
    if (startsWith(topic, "d3d12 refuse")) {
        const uint64_t limit = topic.size() > 12 ? std::strtoull(topic.c_str() + 12, nullptr, 10) : 0;
        gpu.setRefusalThreshold(limit);
        return limit == 0 ? std::string("d3d12: no limit\n")
                          : "d3d12: committed textures over " + std::to_string(limit) + " bytes are refused from now\n";
    }
    if (topic == "d3d12 pipelines")
        return pipelines.pipelineReport(true);
    if (topic == "d3d12 timing on" || topic == "d3d12 timing off") {
        drawState.timing = topic == "d3d12 timing on";
        drawState.timedDraws = drawState.barrierNs = drawState.pipelineNs = drawState.bindingNs = drawState.callNs = 0;
        return drawState.timing ? "d3d12: each draw's CPU time by part, from now (renderer info d3d12)\n"
                                : "d3d12: draws not timed\n";
    }
    if (topic == "reflex")
        return reflex.describeDriverFrames();
    if (topic == "cache" || topic == "cache reset")
        return radianceCacheTopic(topic == "cache reset");
    if (topic == "jumps") {
        // The camera's metres a unit, as the scale the moves are told in.
        const float metres = modelCamera.groundScale;
        return ModelJumpLog::fromObjects(resolve.stageTake.objects, metres > 0 ? 1.0f / metres : 0.0f).describe();
    }
    if (topic == "d3d12")
        return deviceReport();
    return mainReport();
}

std::string D3D12Renderer::Impl::askRtDepthDump(const std::string& topic)
{
    if (gpu.device())
        createRayQueryPrograms();
    const RtCheckTarget target = topic == "rtdepth forest"  ? RtCheckTarget::Forest
                                 : topic == "rtdepth world" ? RtCheckTarget::World
                                                            : RtCheckTarget::Models;
    std::string& last = rtDepthTexts[size_t(target)];
    if (!models) {
        RayDepthCheck none;
        none.target = target;
        none.reason = "no model pass on this backend";
        return rayDepthReport(none, 0, last);
    }
    RayDepthCheck& check = models->depthCheck(target);
    check.asked = true;
    return rayDepthReport(check, completedFence(gpu), last);
}

std::string D3D12Renderer::Impl::radianceCacheTopic(bool reset)
{
    if (!models)
        return "  the radiance cache (docs/PT_MODE.md 32): none this frame: no model pass on this backend\n";
    models->readCacheCounts(completedFence(gpu), cacheCountsText);
    D3D12RadianceCache& cache = models->radianceCache();
    if (reset)
        cache.askReset();
    else
        cache.askCounts();
    return radianceCacheReport(cache, cacheCountsText);
}

} // namespace qv
