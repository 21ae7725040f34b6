// The keys that shape the modern picture as a whole: internal scale and samples, vertex
// precision, fog, colour grade, draw distance, sun, sky and bloom, the HUD, which of the
// game's features are redrawn, the widening, depth, filtering and the sky's and depth's views.

#include "app/settings/graphics_settings.h"
#include "app/settings/renderer_key_rows.h"
#include "app/settings/renderer_settings.h"
#include "base/yes_no_word.h"

#include <algorithm>

namespace qv {

namespace {

using O = RendererOptions;

void readInternalScale(KeyReading& reading)
{
    RendererOptions& options = reading.options;
    int64_t scale = reading.settings.getInt(setting::modernInternalScale);
    if (scale <= 0) {
        options.internalScaleAuto = true;
        scale = (int64_t(reading.fitHeight) + reading.consoleHeight - 1) / reading.consoleHeight;
    }
    options.internalScale = uint32_t(std::clamp<int64_t>(scale, 1, 16));
}

uint32_t samplesAtMost(uint32_t count)
{
    uint32_t samples = 8;
    while (samples > count && samples > 1)
        samples /= 2;
    return samples;
}

void readMsaa(KeyReading& reading)
{
    const uint32_t asked = samplesAtMost(uint32_t(std::clamp(reading.settings.getInt(setting::modernMsaa), 1, 8)));
    const uint32_t allowed = std::min(asked, samplesAtMost(std::max(reading.deviceMaxMsaa, 1u)));
    reading.options.msaa = allowed;
    reading.options.msaaAllowed = allowed;
    if (allowed < asked && reading.message)
        *reading.message = "the device has no " + std::to_string(asked) + "x MSAA";
}

void readFogShape(KeyReading& reading)
{
    const std::string text = reading.settings.getString(setting::modernFogShape);
    reading.options.fogShapeGiven = !isAuto(text);
    reading.options.fogPlanar = reading.options.fogShapeGiven && isPlanarWord(text);
}

void readFogColour(KeyReading& reading)
{
    const std::string text = reading.settings.getString(setting::modernFogColour);
    reading.options.fogColour = parseHexColour(text);
    reading.options.fogColourBlend = isBlendWord(text);
}

void readSkyParts(KeyReading& reading)
{
    RendererOptions& options = reading.options;
    options.skyParts = parsePartList(reading.settings.getString(setting::modernSkyParts), PartGroup::sky,
                                     options.skyPartsUnmatched);
}

void readSkyColour(KeyReading& reading)
{
    RendererOptions& options = reading.options;
    const std::string text = reading.settings.getString(setting::modernSkyColour);
    const int32_t colour = parseHexColour(text);
    if (!text.empty() && isAuto(text)) {
        options.skyColour = -1;
        options.skyColourUnderstood = true;
    } else {
        options.skyColour = std::max(colour, 0);
        options.skyColourUnderstood = colour >= 0;
    }
}

void readSkyHaze(KeyReading& reading)
{
    // A yes/no word gives no haze or the whole of it; a number, up to twice the whole.
    float& haze = reading.options.skyHaze;
    if (const std::optional<bool> word = readYesNoWord(reading.settings.getString(setting::modernSkyHaze)))
        haze = *word ? 1.0f : 0.0f;
    else
        haze = reading.settings.getNumberUpTo(setting::modernSkyHaze.name, 1.0f, 2.0f, &reading.options.badKeys);
}

void readModelView(KeyReading& reading)
{
    reading.options.modelView = reading.settings.getString(setting::debugModelView);
}

void readTextureFilter(KeyReading& reading)
{
    parseTextureFilter(reading.options, reading.settings.getString(setting::modernTextureFilter));
}

constexpr std::array geometryWords{WordCode{"console", 1}, WordCode{"integer", 1}, WordCode{"parity", 1}};
constexpr WordTable geometry{geometryWords, 0, false};
constexpr std::array gradeWords{WordCode{"original", 0}, WordCode{"natural", 1}};
constexpr WordTable grade{gradeWords, 0, true};
constexpr std::array distanceWords{WordCode{"standard", 0}, WordCode{"extended", 1}};
constexpr WordTable distance{distanceWords, 0, true};
constexpr std::array skyShowWords{
    WordCode{"physics", 1}, WordCode{"physical", 1},  WordCode{"correction", 2},
    WordCode{"rows", 3},    WordCode{"layers", 3},    WordCode{"elevation", 4},
    WordCode{"azimuth", 5}, WordCode{"direction", 6}, WordCode{"projection", 7},
};
constexpr WordTable skyShow{skyShowWords, 0, false};
constexpr std::array hudPictureWords{WordCode{"enhanced", 1}, WordCode{"original", 0}};
constexpr WordTable hudPictures{hudPictureWords, 1, true};
constexpr std::array modernWordList{WordCode{"modern", 1}, WordCode{"console", 0}};
constexpr WordTable modernOrConsole{modernWordList, 0, true};
constexpr std::array depthShowWords{WordCode{"distance", 1}, WordCode{"grid", 2}};
constexpr WordTable depthShow{depthShowWords, 0, false};
constexpr std::array lightWords{WordCode{"display", 0}, WordCode{"linear", 1}};
constexpr WordTable light{lightWords, 0, false};
constexpr std::array outputFilterWords{WordCode{"point", 1}, WordCode{"nearest", 1}, WordCode{"linear", 2},
                                       WordCode{"bilinear", 2}};
constexpr WordTable outputFilter{outputFilterWords, 0, false};

uint8_t readRefitWord(std::string_view text, bool* known)
{
    return parseSkyRefit(text, known) ? 1 : 0;
}

uint8_t readAspectWord(std::string_view text, bool* known)
{
    return parseWordLower(text, known) ? 1 : 0;
}

const std::array pictureRows{
    own(1, setting::modernInternalScale, readInternalScale),
    own(2, setting::modernMsaa, readMsaa),
    words(3, setting::modernGeometry, to<&O::consoleGeometry>, geometry),
    matches(4, setting::modernVertexFog, to<&O::vertexFogOff>, isOffWord),
    matches(5, setting::modernTextureFog, to<&O::textureFogOff>, isOffWord),
    matches(6, setting::modernFog, to<&O::fog>, isOnWord),
    numberOrAuto(7, setting::modernFogStart, to<&O::fogStart>),
    numberOrAuto(8, setting::modernFogEnd, to<&O::fogEnd>),
    numberOrAuto(9, setting::modernFogCurve, to<&O::fogCurve>).within(0.01, 16),
    numberOr(10, setting::modernFogFar, to<&O::fogFar>, 0).atLeast(0),
    own(11, setting::modernFogShape, readFogShape),
    own(12, setting::modernFogColour, readFogColour),
    words(13, setting::modernColourGrade, to<&O::colourGradeNatural>, grade).notingOthers(),
    words(14, setting::modernDrawDistance, to<&O::drawDistanceExtended>, distance).notingOthers(),
    upTo(15, setting::modernDrawDistanceExtended, to<&O::extendedDrawDistance>, 1000).within(10, 1000),
    mode(16, setting::modernSun, to<&O::sunMode>, parseSunMode).known(to<&O::sunWordKnown>),
    mode(17, setting::modernSky, to<&O::skyMode>, parseSkyMode).known(to<&O::skyWordKnown>),
    own(18, setting::modernSkyParts, readSkyParts),
    own(19, setting::modernSkyColour, readSkyColour),
    upTo(20, setting::modernSkyStars, to<&O::skyStars>, 8),
    upTo(21, setting::modernSkyBlend, to<&O::skyBlend>, 1),
    own(22, setting::modernSkyHaze, readSkyHaze),
    upTo(23, setting::modernSkyMist, to<&O::skyMist>, 4),
    upTo(24, setting::modernSkyVeil, to<&O::skyVeil>, 4),
    noting(25, setting::modernSkySun, to<&O::skySun>),
    mode(26, setting::modernSkyRefit, to<&O::skyRefit>, readRefitWord).notingOthers(),
    upTo(27, setting::modernSkyFidelity, to<&O::skyFidelity>, 1),
    upTo(28, setting::modernSkyExposure, to<&O::skyExposure>, 8).atLeast(0.05),
    words(29, setting::debugSkyShow, to<&O::skyShow>, skyShow),
    mode(30, setting::modernHud, to<&O::hudMode>, parseHudMode).known(to<&O::hudWordKnown>),
    mode(31, setting::modernObjects, to<&O::objectsMode>, parseObjectsMode).known(to<&O::objectsWordKnown>),
    whole(32, setting::modernHudSamples, to<&O::hudSamples>).within(1, 8),
    upTo(33, setting::modernHudGlow, to<&O::hudGlow>, 4),
    upTo(34, setting::modernExhaustHaze, to<&O::exhaustHaze>, 20),
    own(35, setting::debugModelView, readModelView),
    noting(36, setting::modernHudSmooth, to<&O::hudSmooth>),
    words(37, setting::modernHudPictures, to<&O::hudPicturesEnhanced>, hudPictures).known(to<&O::hudPicturesKnown>),
    yesNo(38, setting::debugHudWide, to<&O::hudWide>),
    yesNo(39, setting::debugHudAlone, to<&O::hudAlone>),
    words(43, setting::modernTextures, to<&O::modernTextures>, modernOrConsole).known(to<&O::texturesWordKnown>),
    words(44, setting::modernMovies, to<&O::modernMovies>, modernOrConsole).known(to<&O::moviesWordKnown>),
    words(45, setting::modernLines, to<&O::modernLines>, modernOrConsole).known(to<&O::linesWordKnown>),
    words(46, setting::modernMotion, to<&O::modernMotion>, modernOrConsole).known(to<&O::motionWordKnown>),
    mode(101, setting::modernAspect, to<&O::aspectWide>, readAspectWord).known(to<&O::aspectWordKnown>),
    upTo(166, setting::modernSunBloom, to<&O::sunBloom>, 8),
    upTo(167, setting::modernSunElevation, to<&O::sunElevation>, 89),
    upTo(168, setting::modernSunShafts, to<&O::sunShafts>, 4),
    upTo(169, setting::modernSunFlare, to<&O::sunFlare>, 4),
    upTo(170, setting::modernSunSize, to<&O::sunSize>, 8).atLeast(0.1),
    noting(171, setting::modernBloom, to<&O::bloom>),
    upTo(172, setting::modernBloomThreshold, to<&O::bloomThreshold>, 1),
    upTo(173, setting::modernBloomStrength, to<&O::bloomStrength>, 8),
    noting(174, setting::modernTrueColour, to<&O::trueColour>),
    noting(175, setting::modernPerspective, to<&O::perspective>),
    noting(176, setting::modernDepth, to<&O::depth>),
    words(177, setting::debugDepthShow, to<&O::depthShow>, depthShow),
    words(256, setting::debugEffectsPlaced, to<&O::effectsPlaced>, trueUnlessOff),
    words(257, setting::debugEngineSky, to<&O::engineSky>, trueForOn),
    words(266, setting::debugLight, to<&O::lightLinear>, light).notingOthers(),
    noting(267, setting::modernWeld, to<&O::weld>),
    own(268, setting::modernTextureFilter, readTextureFilter),
    words(269, setting::displayOutputFilter, to<&O::outputFilter>, outputFilter),
};

} // namespace

std::span<const KeyRow> pictureKeyRows()
{
    return pictureRows;
}

} // namespace qv
