// The backend's frame steps around the model pass: its programs made on first need, the
// model frame filled for the current view, and the steps that hand the pass a frame of
// their own (the trails, the early top level).
#include "render/d3d12/d3d12_impl.h"
#include "render/d3d12/model/d3d12_model_door.h"
#include "render/frame/console_pass.h"
#include "render/model_pass/effect_flames.h"
#include "render/model_pass/model_pass_lighting.h"
#include "render/pass_prep/water_block.h"
#include "render/scene/model_water.h"

#include <algorithm>
#include <cstring>

namespace qv {
namespace {

// Whether the start set's mip chain, which draws the captured sky's levels, was made.
bool mipChainMade(const D3D12ProgramSet& set)
{
    for (const ProgramEntry& e : D3D12ProgramSet::startPrograms)
        if (std::strcmp(e.entry, "psMip") == 0)
            return set.program(e.group, e.entry) != nullptr;
    return false;
}

} // namespace

void D3D12Renderer::Impl::createModelPrograms()
{
    if (!models) {
        models = std::make_unique<D3D12ModelPass>();
        models->useDenoiser(programFolder);
        // The models' diffuse light and rough reflections are read from the levels below
        // the top of the cube they capture of their surroundings: the backend's own chain
        // draws them.
        models->setMipChain([this](D3D12Texture& cube, std::string& reason) {
            if (mipChain.make(gpu, pipelines, drawState, cube))
                return true;
            reason = mipChain.reason();
            return false;
        });
    }
    if (models->programs().attempted())
        return;
    MicromapAsk ask;
    ask.raytracingTier = gpu.features().raytracingTier;
    ask.shaderModel = gpu.features().shaderModel;
    const RendererOptions& options = planes.options();
    ask.micromapsOff = !options.rtMicromaps;
    ask.nearForestTraced = options.rtShadows || options.rtAo || options.rtReflections;
    models->createModelPrograms(
        modelProgramMaker(programSet.setup(), ask.raytracingTier, programs, programSet.programLog()), programSet.dxil(),
        ask, programs, mipChainMade(programSet));
}

void D3D12Renderer::Impl::createRayQueryPrograms()
{
    createModelPrograms();
    MicromapAsk ask;
    ask.raytracingTier = gpu.features().raytracingTier;
    ask.shaderModel = gpu.features().shaderModel;
    models->programs().createRayQueryPrograms(
        modelProgramMaker(programSet.setup(), ask.raytracingTier, programs, programSet.programLog()), programSet.dxil(),
        ask);
}

void D3D12Renderer::Impl::createPathPrograms()
{
    createModelPrograms();
    MicromapAsk ask;
    ask.raytracingTier = gpu.features().raytracingTier;
    ask.shaderModel = gpu.features().shaderModel;
    models->programs().createPathPrograms(
        modelProgramMaker(programSet.setup(), ask.raytracingTier, programs, programSet.programLog()), programSet.dxil(),
        ask);
}

bool D3D12Renderer::Impl::prepareModelFrame(D3D12ModelFrame& frame, std::string& reason)
{
    ModelFrameSources sources;
    sources.options = &planes.options();
    sources.camera = modelCamera;
    sources.dxil = programSet.dxil();
    sources.raytracingTier = gpu.features().raytracingTier;
    sources.view.msaa = int32_t(std::max<uint32_t>(1, planes.options().msaa));
    sources.map = frameMap;
    // The area the frame's world is drawn into (a double-buffered title's other buffer than
    // the one on display while it draws), else the display.
    const bool worldArea = worldRect.x1 > worldRect.x0 && worldRect.y1 > worldRect.y0;
    sources.consoleRect = worldArea ? std::array<int32_t, 4>{worldRect.x0, worldRect.y0, worldRect.x1, worldRect.y1}
                                    : std::array<int32_t, 4>{display.x, display.y, display.x + display.width,
                                                             display.y + display.height};
    // Without a world of its own the view is the scene's: video memory at the internal scale.
    const bool multi = sources.view.msaa > 1;
    sources.picture = multi ? &planes.msaaMirror : &planes.vramMirror;
    sources.depth = &planes.depthPlane;
    // The frame's own picture, once made: the models are drawn where its world is.
    const WorldTargets own = frameDestination.ownPicture && !frameDestination.worldCarried
                                 ? worldTargets(frameDestination)
                                 : WorldTargets{};
    if (own.colour && own.colour->resource && own.depth && own.depth->resource) {
        sources.view.advancedWorld = advancedWorld;
        sources.view.perViewTargets = true;
        sources.picture = own.colour;
        sources.depth = own.depth;
        sources.secondTarget = own.layer && own.layer->resource ? own.layer : nullptr;
    } else if (frameDestination.worldCarried && worldCarry.colour.resource) {
        // The world carried through the upscaler: the models are drawn into its own set at
        // the render scale, with the frame's jitter and mip bias.
        sources.view.renderScale = true;
        sources.view.advancedWorld = advancedWorld;
        sources.view.perViewTargets = frameDestination.ownPicture;
        sources.view.worldSamples = int32_t(worldCarry.samples);
        sources.picture = worldCarry.samples > 1 ? &worldCarry.msaaColour : &worldCarry.colour;
        sources.depth = &worldCarry.depth;
        sources.secondTarget = worldCarry.layer.resource ? &worldCarry.layer : nullptr;
        if (upscalePlan.jitterOn)
            sources.jitter = {upscalePlan.jitterX, upscalePlan.jitterY};
        sources.upscalerMipBias = upscalePlan.mipBias;
    }
    // The scene's look: the occlusion the stage's look of the models asks for.
    ModelLighting look;
    look.takeOcclusion(resolve.stage.modelLook);
    look.takeModelView(planes.options().modelView);
    look.takeExhausts(!frameEffects.exhaustModels.empty(), planes.options().exhaustHaze);
    sources.look = &look;
    if (!fillModelFrame(sources, frame, reason))
        return false;
    frame.timing = &timing;
    frame.frameNumber = frameFlow.built();
    frame.groundShift = coverageShift(planes.options());
    // The world's state the models' surroundings are captured from while the world lights
    // them. Every run of the frame's models keys them alike, so that the smoke after the
    // world's models finds the surroundings made, not made again for a key of its own.
    frame.worldKey = environmentWorldKey(viewConstants);
    // Lit by the stage's sky and sun: the advanced world drawn in linear light, the sky's
    // light the atmosphere projected from its table, over the stage's ground.
    frame.worldFlags = {advancedWorld, frameDestination.linear};
    frame.hasEnvironment = irradianceByColour(resolve.world, frame.environment);
    frame.groundAlbedo = resolve.atmosphere.medium.present ? resolve.atmosphere.medium.groundAlbedo : 0.0f;
    if (!frameEffects.exhaustModels.empty()) {
        // The exhausts of the first 127 placed models, from the eye, by the lens in the
        // picture's pixels.
        static_assert(sizeof(ModelExhaust::rows) == sizeof(ModelExhaustBlock), "one exhaust block is ten rows");
        std::vector<ModelExhaustBlock> blocks;
        frameExhausts(frameEffects.exhaustModels, 127, frame.eye, frame.lensH * frameMap.scaleX, frameEffects.seconds,
                      blocks);
        frameEffects.exhausts.assign(blocks.size(), ModelExhaust{});
        for (size_t i = 0; i < blocks.size(); ++i)
            std::memcpy(frameEffects.exhausts[i].rows.data(), &blocks[i], sizeof(ModelExhaustBlock));
    }
    frame.exhausts = frameEffects.exhausts;
    if (!objectModels.empty())
        frame.placedModels = &objectModels.viewsFrom(frame.eye);
    const bool meets = frame.placedModels && std::any_of(frame.placedModels->begin(), frame.placedModels->end(),
                                                         [](const PlacedModelView& p) { return meetsWater(p, {}); });
    frame.water = modelWater(waterSettings(planes.options()), meets, frameEffects.seconds, frame.eye,
                             frame.metresPerUnit);
    frameLamps.into(frame);
    prepareWorldRays(frame);
    frame.rayReconstruction = planes.options().rayReconstruction && upscalePlan.effectiveMode == 2 &&
                              streamline.rayReconstructionReady();
    return true;
}

void D3D12Renderer::Impl::drawModelTrails()
{
    if (modelTrailsDrawn || !frameEffects.any())
        return;
    modelTrailsDrawn = true;
    D3D12ModelFrame frame;
    std::string reason;
    if (!prepareModelFrame(frame, reason))
        return;
    createModelPrograms();
    const D3D12FrameEffects& effects = frameEffects;
    frame.puffs = &effects.puffs;
    frame.ribbons = &effects.ribbons;
    frame.origin = effects.origin;
    std::vector<FlameRecord> flames;
    flameRecords(effects.flames, frame.eye, flames);
    frame.flames = flames;
    frame.streaks = &effects.streaks;
    frame.atlas = effects.atlas;
    frame.atlasWidth = effects.atlasWidth;
    frame.atlasHeight = effects.atlasHeight;
    frame.atlasSerial = effects.atlasSerial;
    bindAtmosphere();
    timing.beginSpan(GpuTiming::Span::Smoke);
    openPass("effects");
    models->drawSmokeFlamesStreaks(gpu, drawState, frame);
    closePass();
    timing.endSpan(GpuTiming::Span::Smoke);
    // The frame's ordinary bindings are put back after the effects' pass.
    bindFrameConstants();
}

void D3D12Renderer::Impl::buildModelTopLevelEarly()
{
    if (!worldRaysWantModels)
        return;
    D3D12ModelFrame frame;
    std::string reason;
    if (!prepareModelFrame(frame, reason))
        return;
    createModelPrograms();
    if (models->ensureResources(gpu, drawState))
        models->prepareFrame(frame);
    bindFrameConstants();
}

} // namespace qv
