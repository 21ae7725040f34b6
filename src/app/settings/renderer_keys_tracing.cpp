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
    reading.rayTracing = reading.settings.getBoolNotingBad(setting::rendererRayTracing, &reading.options.badKeys);
}

// The path tracer belongs to the advanced mode.
void readPathTracing(KeyReading& reading)
{
    RendererOptions& options = reading.options;
    const bool advanced = reading.settings.isAdvanced();
    options.pathTracingAsked = reading.settings.getBoolNotingBad(setting::rendererPathTracing, &options.badKeys);
    options.pathTracingNotAdvanced = options.pathTracingAsked && !advanced;
    options.pathTracing = reading.rayTracing && options.pathTracingAsked && advanced;
}

// Only a key the store holds replaces the record's reach.
void readSeaReach(KeyReading& reading)
{
    if (reading.settings.hasKey(setting::debugRtSeaReach.name))
        reading.options.rtSeaReach = std::max(
            0.0f, float(std::strtod(reading.settings.getString(setting::debugRtSeaReach).c_str(), nullptr)));
}

void readLampOff(KeyReading& reading)
{
    const std::string text = reading.settings.getString(setting::debugLampOff);
    int32_t lamp = -1;
    if (text == "nearest")
        lamp = -2;
    else if (!text.empty() && (!readWholeInt32(text, 10, lamp) || lamp < 0))
        lamp = -1;
    reading.options.lampOff = lamp;
}

void readRayReconstruction(KeyReading& reading)
{
    (void)reading.settings.getBoolNotingBad(setting::rendererDlssRr, &reading.options.badKeys);
    reading.options.rayReconstruction = wantsRayReconstruction(&reading.settings);
}

// A word through its parser; a word the parser does not know gives `otherwise` and notes the key.
uint8_t readCodeNoting(KeyReading& reading, const TextKey& key, bool (*parse)(std::string_view, uint8_t&),
                       uint8_t otherwise)
{
    uint8_t code = otherwise;
    if (!parse(reading.settings.getString(key), code)) {
        code = otherwise;
        noteBad(reading.options, key.name);
    }
    return code;
}

void readUpscaler(KeyReading& reading)
{
    reading.options.upscaler = readCodeNoting(reading, setting::rendererUpscaler, parseUpscaler, 0);
    reading.options.upscalerAsked = reading.options.upscaler;
}

// Ray reconstruction is DLSS's: it takes the upscaler, at the full scale.
void readRenderScale(KeyReading& reading)
{
    RendererOptions& options = reading.options;
    options.renderScale = clampRenderScale(
        reading.settings.getNumberUpTo(setting::rendererRenderScale, 1.0f, &options.badKeys));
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
    reading.options.dlssModel = readCodeNoting(reading, setting::rendererDlssModel, parseDlssPreset, 2);
}

void readMipBias(KeyReading& reading)
{
    const std::string text = reading.settings.getString(setting::debugUpscalerMipBias);
    double bias = 0;
    if (text.empty())
        return;
    if (readWholeDouble(text, bias) && bias >= -4 && bias <= 4)
        reading.options.upscalerMipBias = float(bias);
    else
        noteBad(reading.options, setting::debugUpscalerMipBias.name);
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
    noting(178, setting::rendererMotionVectors, to<&O::motionVectors>),
    noting(179, setting::rendererVrs, to<&O::vrs>),
    own(180, setting::rendererRayTracing, readRayTracing),
    noting(181, setting::rendererRtShadows, to<&O::rtShadows>).whenRayTracing(),
    whole(182, setting::debugRtShadowRays, to<&O::rtShadowRays>).within(1, 64),
    noting(183, setting::rendererRtAo, to<&O::rtAo>).whenRayTracing(),
    whole(184, setting::debugRtAoRays, to<&O::rtAoRays>).within(1, 32),
    whole(185, setting::debugRtGroundStride, to<&O::rtGroundStride>).within(1, 64),
    noting(186, setting::rendererRtReflections, to<&O::rtReflections>).whenRayTracing(),
    noting(187, setting::rendererRtGi, to<&O::rtGi>).whenRayTracing(),
    whole(188, setting::debugRtGiRays, to<&O::rtGiRays>).within(32, 4096),
    whole(189, setting::debugRtGiPixelRays, to<&O::rtGiPixelRays>).within(0, 16),
    own(190, setting::rendererPathTracing, readPathTracing),
    words(191, setting::debugPtAccumulate, to<&O::ptAccumulate>, trueForOn),
    whole(192, setting::debugPtBounces, to<&O::ptBounces>).within(0, 12),
    words(193, setting::debugPtMatte, to<&O::ptMatte>, trueForOn),
    words(194, setting::debugPtMis, to<&O::ptMis>, trueUnlessOff),
    words(195, setting::debugPtLamps, to<&O::ptLamps>, lamps),
    words(196, setting::debugPtFirefly, to<&O::ptFirefly>, trueUnlessOff),
    words(197, setting::debugPtSubsample, to<&O::ptSubsample>, trueForOn),
    words(198, setting::debugPtDaylight, to<&O::ptDaylightNoSun>, daylightNoSun),
    words(198, setting::debugPtDaylight, to<&O::ptDaylightNoSky>, daylightNoSky),
    words(199, setting::debugPtMoverShade, to<&O::ptMoverShade>, trueForOn),
    leadingWhole(200, setting::debugPtMoverShadePasses, to<&O::ptMoverShadePasses>).within(1, 5),
    leadingWhole(201, setting::debugPtMoverShadeFrames, to<&O::ptMoverShadeFrames>).within(1, 255),
    words(202, setting::debugPtCones, to<&O::ptCones>, trueUnlessOff),
    words(203, setting::debugPtMirrors, to<&O::ptMirrors>, trueUnlessOff),
    words(204, setting::debugRtPaint, to<&O::rtPaint>, trueUnlessOff),
    words(205, setting::debugLiveries, to<&O::liveries>, trueUnlessOff),
    words(206, setting::debugPtHitView, to<&O::ptHitView>, hitView),
    leadingWhole(207, setting::debugPtSeed, to<&O::ptSeed>),
    words(208, setting::debugPtPrograms, to<&O::ptPrograms>, programs),
    words(209, setting::debugPtEmitters, to<&O::ptEmitters>, trueUnlessOff),
    number(210, setting::debugPtEmitterLeast, to<&O::ptEmitterLeast>).atLeast(0),
    words(211, setting::debugIndirect, to<&O::indirectOff>, trueForOff),
    yesNo(212, setting::debugNrdValidation, to<&O::nrdValidation>),
    number(213, setting::debugNrdSplit, to<&O::nrdSplit>).within(0, 1),
    number(214, setting::debugModelAlbedo, to<&O::modelAlbedo>).within(0, 1),
    words(215, setting::debugNormalMaps, to<&O::normalMapsOff>, trueForOff),
    words(216, setting::debugValidReflection, to<&O::validReflectionOff>, trueForOff),
    words(216, setting::debugValidReflection, to<&O::validReflectionNotFace>, notFace),
    words(217, setting::debugLampShadows, to<&O::lampShadows>, lampShadows),
    words(218, setting::debugRtxdiBias, to<&O::rtxdiBias>, rtxdiBias),
    words(219, setting::debugLamps, to<&O::lampsOff>, trueForOff),
    own(220, setting::debugLampOff, readLampOff),
    words(221, setting::debugAoResolution, to<&O::aoHalf>, halfUnlessFull),
    words(222, setting::debugRtAlpha, to<&O::rtAlpha>, trueUnlessOff),
    words(223, setting::debugRtCache, to<&O::rtCache>, trueUnlessOff),
    words(223, setting::debugRtCache, to<&O::rtCacheNotFirst>, notFirst),
    number(224, setting::debugRtCacheScale, to<&O::rtCacheScale>).within(1, 1000),
    number(225, setting::debugRtCacheLeastRay, to<&O::rtCacheLeastRay>).within(sqrt3, 64),
    number(226, setting::debugRtCacheMoverRay, to<&O::rtCacheMoverRay>).within(sqrt3, 64),
    words(227, setting::debugRtCacheFill, to<&O::rtCacheFill>, cacheFill),
    words(228, setting::debugRtCacheView, to<&O::rtCacheView>, cacheView),
    number(229, setting::debugLampReachM, to<&O::lampReach>).atLeast(0),
    own(230, setting::rendererDlssRr, readRayReconstruction),
    upTo(231, setting::debugRtReflectRoughness, to<&O::rtReflectRoughness>, 1),
    words(232, setting::debugRtWorld, to<&O::rtWorld>, trueUnlessOff),
    words(233, setting::debugRtSea, to<&O::rtSea>, trueUnlessOff),
    own(234, setting::debugRtSeaReach, readSeaReach),
    words(235, setting::debugRtSeaParts, to<&O::rtSeaParts>, seaParts),
    words(236, setting::debugRtAoWorld, to<&O::rtAoWorld>, trueUnlessOff),
    words(236, setting::debugRtAoWorld, to<&O::rtAoWorldNotGround>, notGround),
    words(237, setting::debugRtAoForest, to<&O::rtAoForest>, trueUnlessOff),
    words(238, setting::debugRtMicromaps, to<&O::rtMicromaps>, trueUnlessOff),
    leadingWhole(239, setting::debugRtMicromapLevel, to<&O::rtMicromapLevel>).within(0, 9),
    words(240, setting::debugDlssEvaluate, to<&O::dlssEvaluate>, trueUnlessOff),
    whole(241, setting::debugDlssJitterSign, to<&O::dlssJitterSign>),
    words(242, setting::debugRrGuides, to<&O::rrGuides>, guides),
    words(243, setting::debugRrGlossy, to<&O::rrGlossy>, trueUnlessOff),
    leadingNumber(244, setting::debugRrGlossyRoughness, to<&O::rrGlossyRoughness>),
    leadingWhole(245, setting::debugRrShadowRays, to<&O::rrShadowRays>).within(0, 64),
    whole(246, setting::debugRrJitterPhases, to<&O::rrJitterPhases>).atLeast(0),
    words(247, setting::debugRrPose, to<&O::rrPoseIdentity>, identityPose),
    leadingNumber(248, setting::debugRrNoise, to<&O::rrNoise>),
    leadingNumber(249, setting::debugRrCeiling, to<&O::rrCeiling>).atLeast(0),
    words(250, setting::debugRrScale, to<&O::rrScaleOn>, trueUnlessOff),
    leadingNumber(250, setting::debugRrScale, to<&O::rrScale>).atLeast(0),
    words(251, setting::debugRrBounceHeld, to<&O::rrBounceHeld>, trueUnlessOff),
    words(252, setting::debugRrPreExposure, to<&O::rrPreExposure>, trueForOn),
    upTo(253, setting::debugVrsLevels, to<&O::vrsLevels>, 255),
    words(254, setting::debugMotionShow, to<&O::motionShow>, trueForOn),
    words(255, setting::debugMotionModels, to<&O::motionModels>, trueUnlessOff),
    upTo(258, setting::debugDlssExposureScale, to<&O::dlssExposureScale>, 1024),
    words(259, setting::debugDlssExposure, to<&O::dlssExposureMeter>, exposure).notingOthers(),
    own(260, setting::rendererUpscaler, readUpscaler),
    own(261, setting::rendererRenderScale, readRenderScale),
    noting(262, setting::rendererJitter, to<&O::jitter>),
    own(263, setting::rendererReflex, readReflex),
    own(264, setting::rendererDlssModel, readDlssModel),
    own(265, setting::debugUpscalerMipBias, readMipBias),
};

} // namespace

std::span<const KeyRow> tracingKeyRows()
{
    return tracingRows;
}

} // namespace qv
