// The keys that shape the modern picture as a whole: internal scale and samples, vertex
// precision, fog, colour grade, draw distance, sun, sky and bloom, the HUD, which of the
// game's features are redrawn, the widening, depth, filtering and the sky's and depth's views.

#include "app/settings/graphics_settings.h"
#include "app/settings/renderer_key_rows.h"
#include "app/settings/renderer_settings.h"

#include <algorithm>

namespace qv {

namespace {

using O = RendererOptions;

void readInternalScale(KeyReading& reading)
{
    RendererOptions& options = reading.options;
    int64_t scale = reading.settings.getInt("modern.internal_scale", 1);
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
    const uint32_t asked = samplesAtMost(uint32_t(std::clamp(reading.settings.getInt("modern.msaa", 1), 1, 8)));
    const uint32_t allowed = std::min(asked, samplesAtMost(std::max(reading.deviceMaxMsaa, 1u)));
    reading.options.msaa = allowed;
    reading.options.msaaAllowed = allowed;
    if (allowed < asked && reading.message)
        *reading.message = "the device has no " + std::to_string(asked) + "x MSAA";
}

void readFogShape(KeyReading& reading)
{
    const std::string text = reading.settings.getString("modern.fog_shape", "auto");
    reading.options.fogShapeGiven = !isAuto(text);
    reading.options.fogPlanar = reading.options.fogShapeGiven && isPlanarWord(text);
}

void readFogColour(KeyReading& reading)
{
    const std::string text = reading.settings.getString("modern.fog_colour", "auto");
    reading.options.fogColour = parseHexColour(text);
    reading.options.fogColourBlend = isBlendWord(text);
}

void readSkyParts(KeyReading& reading)
{
    RendererOptions& options = reading.options;
    options.skyParts = parsePartList(reading.settings.getString("modern.sky_parts", "all"), PartGroup::sky,
                                     options.skyPartsUnmatched);
}

void readSkyColour(KeyReading& reading)
{
    RendererOptions& options = reading.options;
    const std::string text = reading.settings.getString("modern.sky_colour", "000000");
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
    const std::string text = reading.settings.getString("modern.sky_haze", "1.0");
    float& haze = reading.options.skyHaze;
    if (text == "off" || text == "false" || text == "no")
        haze = 0.0f;
    else if (text == "on" || text == "true" || text == "yes")
        haze = 1.0f;
    else
        haze = reading.settings.getNumberUpTo("modern.sky_haze", 1.0f, 2.0f, &reading.options.badKeys);
}

void readModelView(KeyReading& reading)
{
    reading.options.modelView = reading.settings.getString("debug.model_view", "lit");
}

void readTextureFilter(KeyReading& reading)
{
    parseTextureFilter(reading.options, reading.settings.getString("modern.texture_filter", "nearest"));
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
    own(1, "modern.internal_scale", readInternalScale),
    own(2, "modern.msaa", readMsaa),
    words(3, "modern.geometry", to<&O::consoleGeometry>, "float", geometry),
    matches(4, "modern.vertex_fog", to<&O::vertexFogOff>, "console", isOffWord),
    matches(5, "modern.texture_fog", to<&O::textureFogOff>, "console", isOffWord),
    matches(6, "modern.fog", to<&O::fog>, "off", isOnWord),
    numberOrAuto(7, "modern.fog_start", to<&O::fogStart>),
    numberOrAuto(8, "modern.fog_end", to<&O::fogEnd>),
    numberOrAuto(9, "modern.fog_curve", to<&O::fogCurve>).within(0.01, 16),
    number(10, "modern.fog_far", to<&O::fogFar>, 0).atLeast(0),
    own(11, "modern.fog_shape", readFogShape),
    own(12, "modern.fog_colour", readFogColour),
    words(13, "modern.colour_grade", to<&O::colourGradeNatural>, "original", grade).notingOthers(),
    words(14, "modern.draw_distance", to<&O::drawDistanceExtended>, "standard", distance).notingOthers(),
    upTo(15, "modern.draw_distance_extended", to<&O::extendedDrawDistance>, 175, 1000).within(10, 1000),
    mode(16, "modern.sun", to<&O::sunMode>, "console", parseSunMode).known(to<&O::sunWordKnown>),
    mode(17, "modern.sky", to<&O::skyMode>, "console", parseSkyMode).known(to<&O::skyWordKnown>),
    own(18, "modern.sky_parts", readSkyParts),
    own(19, "modern.sky_colour", readSkyColour),
    upTo(20, "modern.sky_stars", to<&O::skyStars>, 1, 8),
    upTo(21, "modern.sky_blend", to<&O::skyBlend>, 0.6, 1),
    own(22, "modern.sky_haze", readSkyHaze),
    upTo(23, "modern.sky_mist", to<&O::skyMist>, 1, 4),
    upTo(24, "modern.sky_veil", to<&O::skyVeil>, 1, 4),
    noting(25, "modern.sky_sun", to<&O::skySun>, true),
    mode(26, "modern.sky_refit", to<&O::skyRefit>, "held", readRefitWord).notingOthers(),
    upTo(27, "modern.sky_fidelity", to<&O::skyFidelity>, 0.5, 1),
    upTo(28, "modern.sky_exposure", to<&O::skyExposure>, 1, 8).atLeast(0.05),
    words(29, "debug.sky_show", to<&O::skyShow>, "", skyShow),
    mode(30, "modern.hud", to<&O::hudMode>, "console", parseHudMode).known(to<&O::hudWordKnown>),
    mode(31, "modern.objects", to<&O::objectsMode>, "console", parseObjectsMode).known(to<&O::objectsWordKnown>),
    whole(32, "modern.hud_samples", to<&O::hudSamples>, 8).within(1, 8),
    upTo(33, "modern.hud_glow", to<&O::hudGlow>, 1, 4),
    upTo(34, "modern.exhaust_haze", to<&O::exhaustHaze>, 8, 20),
    own(35, "debug.model_view", readModelView),
    noting(36, "modern.hud_smooth", to<&O::hudSmooth>, true),
    words(37, "modern.hud_pictures", to<&O::hudPicturesEnhanced>, "enhanced", hudPictures)
        .known(to<&O::hudPicturesKnown>),
    yesNo(38, "debug.hud_wide", to<&O::hudWide>, false),
    yesNo(39, "debug.hud_alone", to<&O::hudAlone>, false),
    words(43, "modern.textures", to<&O::modernTextures>, "console", modernOrConsole).known(to<&O::texturesWordKnown>),
    words(44, "modern.movies", to<&O::modernMovies>, "console", modernOrConsole).known(to<&O::moviesWordKnown>),
    words(45, "modern.lines", to<&O::modernLines>, "console", modernOrConsole).known(to<&O::linesWordKnown>),
    words(46, "modern.motion", to<&O::modernMotion>, "console", modernOrConsole).known(to<&O::motionWordKnown>),
    mode(101, "modern.aspect", to<&O::aspectWide>, "console", readAspectWord).known(to<&O::aspectWordKnown>),
    upTo(166, "modern.sun_bloom", to<&O::sunBloom>, 1, 8),
    upTo(167, "modern.sun_elevation", to<&O::sunElevation>, 6, 89),
    upTo(168, "modern.sun_shafts", to<&O::sunShafts>, 0.4, 4),
    upTo(169, "modern.sun_flare", to<&O::sunFlare>, 1, 4),
    upTo(170, "modern.sun_size", to<&O::sunSize>, 1, 8).atLeast(0.1),
    noting(171, "modern.bloom", to<&O::bloom>, true),
    upTo(172, "modern.bloom_threshold", to<&O::bloomThreshold>, 0.9, 1),
    upTo(173, "modern.bloom_strength", to<&O::bloomStrength>, 0.15, 8),
    noting(174, "modern.true_colour", to<&O::trueColour>, true),
    noting(175, "modern.perspective", to<&O::perspective>, false),
    noting(176, "modern.depth", to<&O::depth>, false),
    words(177, "debug.depth_show", to<&O::depthShow>, "off", depthShow),
    words(256, "debug.effects_placed", to<&O::effectsPlaced>, "on", trueUnlessOff),
    words(257, "debug.engine_sky", to<&O::engineSky>, "off", trueForOn),
    words(266, "debug.light", to<&O::lightLinear>, "display", light).notingOthers(),
    noting(267, "modern.weld", to<&O::weld>, false),
    own(268, "modern.texture_filter", readTextureFilter),
    words(269, "display.output_filter", to<&O::outputFilter>, "auto", outputFilter),
};

} // namespace

std::span<const KeyRow> pictureKeyRows()
{
    return pictureRows;
}

} // namespace qv
