#pragma once

// The key table: every key a reading fills in when no file names it, with its default text,
// in file order; and the typed keys by which the host reads settings. A typed key takes its
// default from the key table, found while compiling, so no reader states a default of its
// own; the few keys the table does not hold (they are never written to a new file) carry
// theirs.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace qv {

struct KeyDefault {
    std::string_view key;
    std::string_view text;
};

inline constexpr std::array<KeyDefault, 100> keyTableRows{{
    {"renderer.backend", "classic"},
    {"renderer.adapter", "performance"},
    {"display.width", "0"},
    {"display.height", "0"},
    {"display.fullscreen", "off"},
    {"display.output", "desktop"},
    {"display.vsync", "false"},
    {"display.vrr", "auto"},
    {"display.max_fps", "auto"},
    {"display.output_filter", "auto"},
    {"display.scaling", "integer"},
    {"input.gamepad", "true"},
    {"input.sensitivity", "133"},
    {"input.deadzone", "0"},
    {"input.trigger", "25"},
    {"input.rumble", "100"},
    {"modern.internal_scale", "1"},
    {"modern.geometry", "float"},
    {"modern.true_colour", "true"},
    {"modern.perspective", "false"},
    {"modern.depth", "false"},
    {"modern.weld", "false"},
    {"modern.texture_filter", "nearest"},
    {"modern.msaa", "1"},
    {"modern.vertex_fog", "console"},
    {"modern.texture_fog", "console"},
    {"modern.fog", "off"},
    {"modern.fog_far", "auto"},
    {"modern.fog_start", "auto"},
    {"modern.fog_end", "auto"},
    {"modern.fog_curve", "auto"},
    {"modern.fog_shape", "auto"},
    {"modern.fog_colour", "auto"},
    {"modern.draw_distance", "standard"},
    {"modern.draw_distance_extended", "175"},
    {"modern.sun", "console"},
    {"modern.sun_bloom", "1.0"},
    {"modern.sun_elevation", "6.0"},
    {"modern.sun_shafts", "0.4"},
    {"modern.sun_flare", "1.0"},
    {"modern.sun_size", "1.0"},
    {"modern.bloom", "true"},
    {"modern.bloom_threshold", "0.90"},
    {"modern.bloom_strength", "0.15"},
    {"modern.sky", "console"},
    {"modern.sky_parts", "all"},
    {"modern.sky_colour", "000000"},
    {"modern.sky_haze", "true"},
    {"modern.sky_sun", "true"},
    {"modern.sky_fidelity", "0.5"},
    {"modern.sky_exposure", "1.0"},
    {"modern.colour_grade", "original"},
    {"modern.sky_refit", "held"},
    {"modern.hud", "console"},
    {"modern.hud_samples", "8"},
    {"modern.hud_glow", "1.0"},
    {"modern.hud_smooth", "true"},
    {"modern.hud_pictures", "enhanced"},
    {"modern.objects", "console"},
    {"modern.textures", "console"},
    {"modern.movies", "console"},
    {"modern.lines", "console"},
    {"modern.motion", "console"},
    {"modern.world", "console"},
    {"modern.camera", "console"},
    {"modern.exhaust_haze", "8.0"},
    {"modern.terrain", "console"},
    {"modern.terrain_cleanup", "true"},
    {"modern.terrain_textures", "pack"},
    {"modern.terrain_detail", "1.0"},
    {"modern.terrain_shadows", "true"},
    {"modern.terrain_buildings", "true"},
    {"modern.terrain_city", "false"},
    {"modern.terrain_city_traffic", "1.0"},
    {"modern.terrain_city_traffic_range", "2.4336"},
    {"modern.terrain_foliage", "1.0"},
    {"modern.terrain_foliage_stable", "false"},
    {"modern.terrain_tree_air", "true"},
    {"modern.terrain_wind", "6"},
    {"modern.terrain_wind_bearing", "35"},
    {"modern.terrain_leaf_transmission", "0.45"},
    {"modern.terrain_tree_occlusion", "0.85"},
    {"modern.terrain_tree_self_shadow", "0.85"},
    {"modern.terrain_canopy_capture", "true"},
    {"modern.terrain_density_variation", "0.70"},
    {"modern.terrain_density_scale", "650"},
    {"modern.terrain_density_edge", "0.25"},
    {"modern.terrain_density_seed", "137"},
    {"modern.terrain_forest_range", "10.04"},
    {"modern.terrain_range", "0.0"},
    {"modern.terrain_samples", "16"},
    {"modern.terrain_exposure", "1.15"},
    {"modern.terrain_tree_detail", "1.0"},
    {"modern.terrain_tree_fill", "0.5"},
    {"modern.terrain_tree_floor", "0.236"},
    {"modern.terrain_tree_reach", "1.0"},
    {"modern.terrain_tree_top_level", "0.0"},
    {"modern.terrain_tree_wide", "2.6"},
    {"modern.water", "modern"},
    {"modern.aspect", "console"},
}};

// The key table's default text of a key; not compiling when the table has no such key.
consteval std::string_view keyTableDefault(std::string_view key)
{
    for (const KeyDefault& row : keyTableRows)
        if (row.key == key)
            return row.text;
    throw std::logic_error("the key table has no such key");
}

// A key read as text.
struct TextKey {
    const char* name;
    std::string_view fallback;
};

// A key read as a yes/no word.
struct YesNoKey {
    const char* name;
    bool fallback;
};

// A key read as a 32-bit whole number.
struct WholeKey {
    const char* name;
    int32_t fallback;
};

consteval TextKey tableTextKey(const char* name)
{
    return {name, keyTableDefault(name)};
}

consteval YesNoKey tableYesNoKey(const char* name)
{
    const std::string_view text = keyTableDefault(name);
    if (text != "true" && text != "false")
        throw std::logic_error("the key table's default is no yes/no word");
    return {name, text == "true"};
}

consteval WholeKey tableWholeKey(const char* name)
{
    const std::string_view text = keyTableDefault(name);
    if (text.empty())
        throw std::logic_error("the key table's default is no whole number");
    int32_t number = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            throw std::logic_error("the key table's default is no whole number");
        number = number * 10 + (c - '0');
    }
    return {name, number};
}

namespace setting {

inline constexpr TextKey rendererBackend = tableTextKey("renderer.backend");
inline constexpr TextKey displayFullscreen = tableTextKey("display.fullscreen");
inline constexpr TextKey displayOutput = tableTextKey("display.output");
inline constexpr WholeKey displayWidth = tableWholeKey("display.width");
inline constexpr WholeKey displayHeight = tableWholeKey("display.height");
inline constexpr YesNoKey displayVsync = tableYesNoKey("display.vsync");
inline constexpr TextKey displayVrr = tableTextKey("display.vrr");
inline constexpr TextKey displayMaxFps = tableTextKey("display.max_fps");
inline constexpr TextKey displayScaling = tableTextKey("display.scaling");
inline constexpr TextKey modernHud = tableTextKey("modern.hud");
inline constexpr TextKey modernWorld = tableTextKey("modern.world");
inline constexpr TextKey modernAspect = tableTextKey("modern.aspect");
inline constexpr TextKey modernCamera = tableTextKey("modern.camera");

// Keys outside the key table.
inline constexpr TextKey mode{"settings.mode", ""};
inline constexpr TextKey build{"settings.build", ""};
inline constexpr TextKey buildDate{"settings.build_date", ""};
inline constexpr TextKey renderSize{"debug.render_size", ""};
inline constexpr TextKey composedWindow{"debug.composed_window", "off"};

} // namespace setting

} // namespace qv
