// The keys of the Direct3D 12 backend's costlier features and their debug switches: motion
// vectors and variable-rate shading, ray-traced shadows, ambient occlusion, reflections and
// indirect light, the path tracer of the advanced mode, the denoiser's views, the lamps,
// the radiance cache, the traced sea and micromaps, DLSS, the upscaler and Reflex.

#include "app/settings/graphics_settings.h"
#include "app/settings/renderer_key_rows.h"
#include "app/settings/renderer_settings.h"
#include "base/number_text.h"

#include <algorithm>
#include <cstdlib>

namespace qv {

namespace {

using O = RendererOptions;

void noteBad(RendererOptions& options, const char* key)
{
    if (!options.badKeys.empty())
        options.badKeys += ", ";
    options.badKeys += key;
}

// While ray tracing is off the traced features are neither read nor on.
void readRayTracing(KeyReading& reading)
{
    reading.rayTracing = reading.settings.getBoolNotingBad("renderer.ray_tracing", true, &reading.options.badKeys);
}

// The path tracer belongs to the advanced mode.
void readPathTracing(KeyReading& reading)
{
    RendererOptions& options = reading.options;
    const bool advanced = reading.settings.isAdvanced();
    options.pathTracingAsked = reading.settings.getBoolNotingBad("renderer.path_tracing", false, &options.badKeys);
    options.pathTracingNotAdvanced = options.pathTracingAsked && !advanced;
    options.pathTracing = reading.rayTracing && options.pathTracingAsked && advanced;
}

// Only a key the store holds replaces the record's reach.
void readSeaReach(KeyReading& reading)
{
    if (reading.settings.hasKey("debug.rt_sea_reach"))
        reading.options.rtSeaReach = std::max(
            0.0f, float(std::strtod(reading.settings.getString("debug.rt_sea_reach", "").c_str(), nullptr)));
}

void readLampOff(KeyReading& reading)
{
    const std::string text = reading.settings.getString("debug.lamp_off", "");
    int32_t lamp = -1;
    if (text == "nearest")
        lamp = -2;
    else if (!text.empty() && (!readWholeInt32(text, 10, lamp) || lamp < 0))
        lamp = -1;
    reading.options.lampOff = lamp;
}

void readRayReconstruction(KeyReading& reading)
{
    (void)reading.settings.getBoolNotingBad("renderer.dlss_rr", false, &reading.options.badKeys);
    reading.options.rayReconstruction = wantsRayReconstruction(&reading.settings);
}

// A word through its parser; a word the parser does not know gives `otherwise` and notes the key.
uint8_t readCodeNoting(KeyReading& reading, const char* key, const char* fallbackText,
                       bool (*parse)(std::string_view, uint8_t&), uint8_t otherwise)
{
    uint8_t code = otherwise;
    if (!parse(reading.settings.getString(key, fallbackText), code)) {
        code = otherwise;
        noteBad(reading.options, key);
    }
    return code;
}

void readUpscaler(KeyReading& reading)
{
    reading.options.upscaler = readCodeNoting(reading, "renderer.upscaler", "off", parseUpscaler, 0);
    reading.options.upscalerAsked = reading.options.upscaler;
}

// Ray reconstruction is DLSS's: it takes the upscaler, at the full scale.
void readRenderScale(KeyReading& reading)
{
    RendererOptions& options = reading.options;
    options.renderScale = clampRenderScale(
        reading.settings.getNumberUpTo("renderer.render_scale", 1.0f, 1.0f, &options.badKeys));
    options.upscalerAsked = options.upscaler;
    if (options.rayReconstruction && options.upscaler != 2) {
        options.upscaler = 2;
        options.renderScale = 1.0f;
    }
}

void readReflex(KeyReading& reading)
{
    reading.options.reflex = readReflexSetting(&reading.settings, nullptr);
}

void readDlssModel(KeyReading& reading)
{
    reading.options.dlssModel = readCodeNoting(reading, "renderer.dlss_model", "dlss4.5", parseDlssPreset, 2);
}

void readMipBias(KeyReading& reading)
{
    const std::string text = reading.settings.getString("debug.upscaler_mip_bias", "");
    double bias = 0;
    if (text.empty())
        return;
    if (readWholeDouble(text, bias) && bias >= -4 && bias <= 4)
        reading.options.upscalerMipBias = float(bias);
    else
        noteBad(reading.options, "debug.upscaler_mip_bias");
}

constexpr std::array lampWords{WordCode{"restir", 1}, WordCode{"permute", 2}, WordCode{"ris", 3}, WordCode{"ris8", 4}};
constexpr WordTable lamps{lampWords, 0, false};
constexpr std::array noSunWords{WordCode{"sky", 1}, WordCode{"none", 1}};
constexpr WordTable daylightNoSun{noSunWords, 0, false};
constexpr std::array noSkyWords{WordCode{"sun", 1}, WordCode{"none", 1}};
constexpr WordTable daylightNoSky{noSkyWords, 0, false};
constexpr std::array hitViewWords{
    WordCode{"albedo", 1}, WordCode{"roughness", 2}, WordCode{"metal", 3},     WordCode{"normal", 4},
    WordCode{"sun", 5},    WordCode{"bounce", 6},    WordCode{"depth_gap", 7},
};
constexpr WordTable hitView{hitViewWords, 0, false};
constexpr std::array programWords{WordCode{"plain", 1}, WordCode{"full", 2}};
constexpr WordTable programs{programWords, 0, false};
constexpr std::array faceWords{WordCode{"face", 0}};
constexpr WordTable notFace{faceWords, 1, false};
constexpr std::array lampShadowWords{WordCode{"rtxdi", 1}, WordCode{"every", 2}, WordCode{"none", 3}};
constexpr WordTable lampShadows{lampShadowWords, 0, false};
constexpr std::array biasWords{WordCode{"off", 0}, WordCode{"basic", 1}, WordCode{"pairwise", 2}};
constexpr WordTable rtxdiBias{biasWords, 3, false};
constexpr std::array fullWords{WordCode{"full", 0}};
constexpr WordTable halfUnlessFull{fullWords, 1, false};
constexpr std::array firstWords{WordCode{"first", 0}};
constexpr WordTable notFirst{firstWords, 1, false};
constexpr std::array fillWords{WordCode{"mean", 0}, WordCode{"view", 1}, WordCode{"floor", 2}};
constexpr WordTable cacheFill{fillWords, 0, false};
constexpr std::array cacheViewWords{WordCode{"light", 1}, WordCode{"grid", 2}, WordCode{"collisions", 3},
                                    WordCode{"ends", 4}};
constexpr WordTable cacheView{cacheViewWords, 0, false};
constexpr std::array seaPartWords{WordCode{"ground", 1}, WordCode{"buildings", 2}};
constexpr WordTable seaParts{seaPartWords, 0, false};
constexpr std::array groundWords{WordCode{"ground", 0}};
constexpr WordTable notGround{groundWords, 1, false};
constexpr std::array constantWords{WordCode{"constant", 0}};
constexpr WordTable guides{constantWords, 1, false};
constexpr std::array identityWords{WordCode{"identity", 1}};
constexpr WordTable identityPose{identityWords, 0, false};
constexpr std::array exposureWords{WordCode{"auto", 0}, WordCode{"meter", 1}};
constexpr WordTable exposure{exposureWords, 0, false};

constexpr double sqrt3 = 1.7320508;

const std::array tracingRows{
    noting(178, "renderer.motion_vectors", to<&O::motionVectors>, false),
    noting(179, "renderer.vrs", to<&O::vrs>, false),
    own(180, "renderer.ray_tracing", readRayTracing),
    noting(181, "renderer.rt_shadows", to<&O::rtShadows>, false).whenRayTracing(),
    whole(182, "debug.rt_shadow_rays", to<&O::rtShadowRays>, 16).within(1, 64),
    noting(183, "renderer.rt_ao", to<&O::rtAo>, false).whenRayTracing(),
    whole(184, "debug.rt_ao_rays", to<&O::rtAoRays>, 4).within(1, 32),
    whole(185, "debug.rt_ground_stride", to<&O::rtGroundStride>, 4).within(1, 64),
    noting(186, "renderer.rt_reflections", to<&O::rtReflections>, false).whenRayTracing(),
    noting(187, "renderer.rt_gi", to<&O::rtGi>, false).whenRayTracing(),
    whole(188, "debug.rt_gi_rays", to<&O::rtGiRays>, 256).within(32, 4096),
    whole(189, "debug.rt_gi_pixel_rays", to<&O::rtGiPixelRays>, 2).within(0, 16),
    own(190, "renderer.path_tracing", readPathTracing),
    words(191, "debug.pt_accumulate", to<&O::ptAccumulate>, "off", trueForOn),
    whole(192, "debug.pt_bounces", to<&O::ptBounces>, 3).within(0, 12),
    words(193, "debug.pt_matte", to<&O::ptMatte>, "off", trueForOn),
    words(194, "debug.pt_mis", to<&O::ptMis>, "on", trueUnlessOff),
    words(195, "debug.pt_lamps", to<&O::ptLamps>, "auto", lamps),
    words(196, "debug.pt_firefly", to<&O::ptFirefly>, "on", trueUnlessOff),
    words(197, "debug.pt_subsample", to<&O::ptSubsample>, "off", trueForOn),
    words(198, "debug.pt_daylight", to<&O::ptDaylightNoSun>, "all", daylightNoSun),
    words(198, "debug.pt_daylight", to<&O::ptDaylightNoSky>, "all", daylightNoSky),
    words(199, "debug.pt_mover_shade", to<&O::ptMoverShade>, "off", trueForOn),
    leadingWhole(200, "debug.pt_mover_shade_passes", to<&O::ptMoverShadePasses>, "4").within(1, 5),
    leadingWhole(201, "debug.pt_mover_shade_frames", to<&O::ptMoverShadeFrames>, "24").within(1, 255),
    words(202, "debug.pt_cones", to<&O::ptCones>, "on", trueUnlessOff),
    words(203, "debug.pt_mirrors", to<&O::ptMirrors>, "on", trueUnlessOff),
    words(204, "debug.rt_paint", to<&O::rtPaint>, "on", trueUnlessOff),
    words(205, "debug.liveries", to<&O::liveries>, "on", trueUnlessOff),
    words(206, "debug.pt_hit_view", to<&O::ptHitView>, "off", hitView),
    leadingWhole(207, "debug.pt_seed", to<&O::ptSeed>, "-1"),
    words(208, "debug.pt_programs", to<&O::ptPrograms>, "auto", programs),
    words(209, "debug.pt_emitters", to<&O::ptEmitters>, "on", trueUnlessOff),
    number(210, "debug.pt_emitter_least", to<&O::ptEmitterLeast>, 0).atLeast(0),
    words(211, "debug.indirect", to<&O::indirectOff>, "on", trueForOff),
    yesNo(212, "debug.nrd_validation", to<&O::nrdValidation>, false),
    number(213, "debug.nrd_split", to<&O::nrdSplit>, 0).within(0, 1),
    number(214, "debug.model_albedo", to<&O::modelAlbedo>, 0).within(0, 1),
    words(215, "debug.normal_maps", to<&O::normalMapsOff>, "on", trueForOff),
    words(216, "debug.valid_reflection", to<&O::validReflectionOff>, "on", trueForOff),
    words(216, "debug.valid_reflection", to<&O::validReflectionNotFace>, "on", notFace),
    words(217, "debug.lamp_shadows", to<&O::lampShadows>, "strongest", lampShadows),
    words(218, "debug.rtxdi_bias", to<&O::rtxdiBias>, "raytraced", rtxdiBias),
    words(219, "debug.lamps", to<&O::lampsOff>, "on", trueForOff),
    own(220, "debug.lamp_off", readLampOff),
    words(221, "debug.ao_resolution", to<&O::aoHalf>, "half", halfUnlessFull),
    words(222, "debug.rt_alpha", to<&O::rtAlpha>, "on", trueUnlessOff),
    words(223, "debug.rt_cache", to<&O::rtCache>, "on", trueUnlessOff),
    words(223, "debug.rt_cache", to<&O::rtCacheNotFirst>, "on", notFirst),
    number(224, "debug.rt_cache_scale", to<&O::rtCacheScale>, 25).within(1, 1000),
    number(225, "debug.rt_cache_least_ray", to<&O::rtCacheLeastRay>, sqrt3).within(sqrt3, 64),
    number(226, "debug.rt_cache_mover_ray", to<&O::rtCacheMoverRay>, 8).within(sqrt3, 64),
    words(227, "debug.rt_cache_fill", to<&O::rtCacheFill>, "", cacheFill),
    words(228, "debug.rt_cache_view", to<&O::rtCacheView>, "off", cacheView),
    number(229, "debug.lamp_reach_m", to<&O::lampReach>, 0).atLeast(0),
    own(230, "renderer.dlss_rr", readRayReconstruction),
    upTo(231, "debug.rt_reflect_roughness", to<&O::rtReflectRoughness>, 0.25, 1),
    words(232, "debug.rt_world", to<&O::rtWorld>, "on", trueUnlessOff),
    words(233, "debug.rt_sea", to<&O::rtSea>, "on", trueUnlessOff),
    own(234, "debug.rt_sea_reach", readSeaReach),
    words(235, "debug.rt_sea_parts", to<&O::rtSeaParts>, "all", seaParts),
    words(236, "debug.rt_ao_world", to<&O::rtAoWorld>, "on", trueUnlessOff),
    words(236, "debug.rt_ao_world", to<&O::rtAoWorldNotGround>, "on", notGround),
    words(237, "debug.rt_ao_forest", to<&O::rtAoForest>, "on", trueUnlessOff),
    words(238, "debug.rt_micromaps", to<&O::rtMicromaps>, "on", trueUnlessOff),
    leadingWhole(239, "debug.rt_micromap_level", to<&O::rtMicromapLevel>, "6").within(0, 9),
    words(240, "debug.dlss_evaluate", to<&O::dlssEvaluate>, "on", trueUnlessOff),
    whole(241, "debug.dlss_jitter_sign", to<&O::dlssJitterSign>, 1),
    words(242, "debug.rr_guides", to<&O::rrGuides>, "passes", guides),
    words(243, "debug.rr_glossy", to<&O::rrGlossy>, "on", trueUnlessOff),
    leadingNumber(244, "debug.rr_glossy_roughness", to<&O::rrGlossyRoughness>, "0.6"),
    leadingWhole(245, "debug.rr_shadow_rays", to<&O::rrShadowRays>, "2").within(0, 64),
    whole(246, "debug.rr_jitter_phases", to<&O::rrJitterPhases>, 32).atLeast(0),
    words(247, "debug.rr_pose", to<&O::rrPoseIdentity>, "world", identityPose),
    leadingNumber(248, "debug.rr_noise", to<&O::rrNoise>, "0"),
    leadingNumber(249, "debug.rr_ceiling", to<&O::rrCeiling>, "32").atLeast(0),
    words(250, "debug.rr_scale", to<&O::rrScaleOn>, "on", trueUnlessOff),
    leadingNumber(250, "debug.rr_scale", to<&O::rrScale>, "on").atLeast(0),
    words(251, "debug.rr_bounce_held", to<&O::rrBounceHeld>, "on", trueUnlessOff),
    words(252, "debug.rr_pre_exposure", to<&O::rrPreExposure>, "off", trueForOn),
    upTo(253, "debug.vrs_levels", to<&O::vrsLevels>, 4, 255),
    words(254, "debug.motion_show", to<&O::motionShow>, "off", trueForOn),
    words(255, "debug.motion_models", to<&O::motionModels>, "on", trueUnlessOff),
    upTo(258, "debug.dlss_exposure_scale", to<&O::dlssExposureScale>, 1, 1024),
    words(259, "debug.dlss_exposure", to<&O::dlssExposureMeter>, "auto", exposure).notingOthers(),
    own(260, "renderer.upscaler", readUpscaler),
    own(261, "renderer.render_scale", readRenderScale),
    noting(262, "renderer.jitter", to<&O::jitter>, false),
    own(263, "renderer.reflex", readReflex),
    own(264, "renderer.dlss_model", readDlssModel),
    own(265, "debug.upscaler_mip_bias", readMipBias),
};

} // namespace

std::span<const KeyRow> tracingKeyRows()
{
    return tracingRows;
}

} // namespace qv
