#include "render/d3d12/model/d3d12_model_frame_fill.h"

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/model_pass/model_pass_lighting.h"
#include "world/render_settings/renderer_options.h"

#include <algorithm>
#include <memory>

namespace qv {

PathSettings pathSettingsOf(const RendererOptions& options)
{
    PathSettings s;
    s.asked = options.pathTracingAsked || options.pathTracing;
    // In force it has both switches; asked outside the advanced mode the mode's words come first.
    s.advancedMode = !options.pathTracingNotAdvanced;
    s.rayTracing = options.pathTracing || options.pathTracingNotAdvanced;
    s.accumulate = options.ptAccumulate;
    s.bounces = options.ptBounces;
    s.matte = options.ptMatte;
    s.mis = options.ptMis;
    s.lamps = PathLampMode(uint8_t(options.ptLamps));
    s.firefly = options.ptFirefly;
    s.subsample = options.ptSubsample;
    s.noSun = options.ptDaylightNoSun;
    s.noSky = options.ptDaylightNoSky;
    s.moverShade = options.ptMoverShade;
    s.cones = options.ptCones;
    s.mirrors = options.ptMirrors;
    s.hitView = uint8_t(std::clamp(options.ptHitView, 0, 7));
    s.programs = uint8_t(options.ptPrograms);
    s.emitters = options.ptEmitters;
    s.msaa = int32_t(std::max<uint32_t>(1, options.msaa));
    s.cacheView = int32_t(options.rtCacheView);
    return s;
}

bool fillModelFrame(const ModelFrameSources& in, D3D12ModelFrame& frame, std::string& reason)
{
    const CameraSource& camera = in.camera;
    const std::string refusal = modelFrameRefusal(in.options && in.options->depth, camera.positioned, camera.lensH,
                                                  camera.source);
    if (!refusal.empty()) {
        reason = refusal;
        return false;
    }
    const RendererOptions& options = *in.options;

    frame.picture = in.picture;
    frame.secondTarget = in.secondTarget;
    frame.depth = in.depth;
    frame.hasDepth = in.depth && in.depth->shaderViewSlot != 0;
    frame.samplerOverride = in.samplerOverride;

    const DisplayMap map = viewDisplayMap(in.map, options.pathTracing);
    const DisplayMap::TargetRect scissor = map.toTargetRect(in.consoleRect[0], in.consoleRect[1], in.consoleRect[2],
                                                            in.consoleRect[3]);
    frame.scissor = {scissor.left, scissor.top, scissor.right, scissor.bottom};
    if (map.exact())
        frame.viewport = {0, 0, float(map.targetWidth), float(map.targetHeight)};
    else
        frame.viewport = {-map.offsetX, -map.offsetY, map.width * map.scaleX, map.height * map.scaleY};
    const bool upscaled = drawsUpscaledWorld(in.view);
    const bool jittered = upscaled && (in.jitter[0] != 0.0f || in.jitter[1] != 0.0f);
    const ModelViewBlock block = viewportFor(map, upscaled, in.jitter[0], in.jitter[1]);
    frame.displaySize = {block[0], block[1]};
    frame.displayOrigin = {block[4], block[5]};
    frame.jitter = jittered ? in.jitter : std::array<float, 2>{};
    frame.mipBias = upscaled ? in.upscalerMipBias : 0.0f;
    frame.samples = std::max<int32_t>(1, in.depth ? int32_t(in.depth->samples) : 1);
    frame.shadowTaps = options.shadowTaps;
    frame.shadowSide = options.selfShadowSide;

    // A ray-traced feature needs DXIL programs and inline ray queries; on a device without
    // them every ray of the models (the sun's shadows, the reflections, the occlusion, the
    // probes, the path tracer) is walked by its program through the frame's own tree of the
    // models' triangles ("traced in software").
    const bool rays = in.dxil && in.raytracingTier >= 11;
    frame.softwareRays = in.raytracingTier < 11;
    frame.rays.shadows = (rays || frame.softwareRays) && options.rtShadows;
    frame.rays.occlusion = (rays || frame.softwareRays) && options.rtAo;
    frame.rays.reflections = (rays || frame.softwareRays) && options.rtReflections;
    frame.rays.gi = (rays || frame.softwareRays) && options.rtGi;
    frame.rays.pathTracing = options.pathTracing;
    frame.inlineRays = rays;
    frame.path = pathSettingsOf(options);
    frame.rays.shadowRays = options.rtShadowRays;
    frame.rays.occlusionRays = options.rtAoRays;
    frame.rays.giRays = options.rtGiRays;
    frame.rays.giPixelRays = options.rtGiPixelRays;
    frame.rays.reflectRoughness = options.rtReflectRoughness;
    frame.indirectOff = options.indirectOff;
    frame.occlusionHalfAsked = options.aoHalf;
    frame.cache.on = options.rtCache;
    frame.cache.beyondFirst = options.rtCacheNotFirst;
    frame.cache.scale = options.rtCacheScale;
    frame.cache.leastRay = options.rtCacheLeastRay;
    frame.cache.moverRay = options.rtCacheMoverRay;
    frame.cache.fill = uint32_t(options.rtCacheFill);
    frame.cache.view = uint32_t(options.rtCacheView);
    frame.lampShadows = LampShadowMode(options.lampShadows);
    frame.rtxdiBias = std::min<uint32_t>(uint32_t(options.rtxdiBias), 3);
    frame.pathPermute = options.ptLamps == LampSampling::permute;
    frame.nrdValidation = options.nrdValidation;
    frame.nrdSplit = options.nrdSplit;
    frame.moverPasses = options.ptMoverShadePasses;
    frame.moverHoldFrames = options.ptMoverShadeFrames;
    frame.ptMatte = options.ptMatte;
    frame.ptNoSun = options.ptDaylightNoSun;
    frame.ptNoSky = options.ptDaylightNoSky;
    frame.emittersWanted = options.pathTracing && options.ptEmitters && options.ptLamps != LampSampling::restir &&
                           options.ptLamps != LampSampling::permute;
    frame.emitterLeast = options.ptEmitterLeast;
    frame.lampReachMetres = options.lampReach;

    frame.cameraRotation = {camera.rotation[0], camera.rotation[1], camera.rotation[2],
                            camera.rotation[3], camera.rotation[4], camera.rotation[5],
                            camera.rotation[6], camera.rotation[7], camera.rotation[8]};
    frame.eye = {camera.position[0], camera.position[1], camera.position[2]};
    frame.lensH = camera.lensH;
    frame.screenOffset = {camera.screenOffset[0], camera.screenOffset[1]};
    frame.metresPerUnit = camera.groundScale;

    // The frame draws with its own copy of the look, whose lamps the settings may thin.
    auto look = std::make_shared<ModelLighting>(in.look ? *in.look : ModelLighting{});
    if (options.lampsOff)
        look->pointLights.clear();
    std::vector<std::array<double, 3>> lamps;
    for (const PointLight& light : look->pointLights)
        lamps.push_back(light.position);
    if (const int32_t gone = lampToRemove(options.lampOff, lamps, frame.eye); gone >= 0)
        look->pointLights.erase(look->pointLights.begin() + gone);
    frame.ownLook = look;
    frame.look = look.get();
    return true;
}

} // namespace qv

namespace qv {

std::array<int32_t, 4> insetDepthArea(const D3D12ModelFrame& frame)
{
    std::array<int32_t, 4> area = {int32_t(frame.viewport[0]), int32_t(frame.viewport[1]),
                                   int32_t(frame.viewport[0] + frame.viewport[2]),
                                   int32_t(frame.viewport[1] + frame.viewport[3])};
    const std::array<int32_t, 4>& cut = frame.scissor;
    if (cut[2] > cut[0] && cut[3] > cut[1]) {
        area[0] = std::max(area[0], cut[0]);
        area[1] = std::max(area[1], cut[1]);
        area[2] = std::max(area[0], std::min(area[2], cut[2]));
        area[3] = std::max(area[1], std::min(area[3], cut[3]));
    }
    return area;
}

} // namespace qv
