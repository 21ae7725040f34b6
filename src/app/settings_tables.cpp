#include "app/settings_tables.h"

namespace qv {

SettingPairs settingsKeyTable()
{
    return {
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
    };
}

const std::array<ModeOwnedKey, 13> modeOwnedKeys{{
    {"modern.sun", true, true},
    {"modern.sky", true, true},
    {"modern.hud", true, true},
    {"modern.terrain", true, true},
    {"modern.water", true, true},
    {"modern.aspect", true, true},
    {"modern.objects", true, true},
    {"modern.textures", true, false},
    {"modern.movies", true, false},
    {"modern.lines", true, false},
    {"modern.motion", true, false},
    {"modern.world", true, false},
    {"modern.camera", false, true},
}};

const char* modeStyleWord(const ModeOwnedKey& key, std::string_view mode)
{
    const char* modernWord = key.modernStyle ? "modern" : "console";
    if (mode == "modern")
        return modernWord;
    if (mode == "advanced")
        return key.advancedStyle ? "advanced" : modernWord;
    return "console";
}

bool modePreset(std::string_view mode, SettingPairs& out)
{
    if (mode == "console") {
        out.emplace_back("renderer.backend", "canvas");
    } else if (mode == "modern" || mode == "advanced") {
        if (mode == "modern")
            out.emplace_back("modern.internal_scale", "0");
        out.emplace_back("modern.msaa", "1");
        out.emplace_back("modern.texture_filter", "anisotropic16");
        out.emplace_back("modern.perspective", "true");
        out.emplace_back("modern.depth", "true");
        out.emplace_back("modern.weld", "true");
        out.emplace_back("modern.vertex_fog", "off");
        out.emplace_back("modern.texture_fog", "off");
        out.emplace_back("modern.fog", "on");
    } else {
        return false;
    }
    for (const ModeOwnedKey& key : modeOwnedKeys)
        out.emplace_back(key.key, modeStyleWord(key, mode));
    if (mode == "advanced")
        out.emplace_back("modern.terrain_city", "true");
    return true;
}

namespace {
constexpr const char* tracesNothing = "the modern mode traces nothing";
}

const std::array<ModeKeyRow, 8> modeFixedKeys{{
    {"advanced", "modern.internal_scale", "0", "the advanced mode draws at the display's resolution"},
    {"modern", "renderer.ray_tracing", "off", tracesNothing},
    {"modern", "renderer.rt_gi", "false", tracesNothing},
    {"modern", "renderer.rt_shadows", "false", tracesNothing},
    {"modern", "renderer.rt_reflections", "false", tracesNothing},
    {"modern", "renderer.rt_ao", "false", tracesNothing},
    {"modern", "renderer.path_tracing", "off", tracesNothing},
    {"modern", "renderer.dlss_rr", "off", tracesNothing},
}};

const std::array<ModeKeyRow, 2> modeDefaultKeys{{
    {"advanced", "renderer.reflex", "on", "the GPU is the slower part under ray tracing"},
    {"modern", "renderer.reflex", "on", "a picture is begun while the GPU draws the one before"},
}};

const std::array<const char*, 8> capabilityNames{
    "advanced-mode", "modern-light", "render-scale", "motion-vectors",
    "dlss", "ray-reconstruction", "ray-tracing", "vrs",
};

const std::array<BackendHoldRow, 13> backendHoldRows{{
    {"debug.light", "linear", "modern-light", "display", HoldKind::Word},
    {"renderer.upscaler", "plain", "render-scale", "off", HoldKind::Word},
    {"renderer.render_scale", "a scale other than 1", "render-scale", "1", HoldKind::Number},
    {"renderer.jitter", "true", "render-scale", "false", HoldKind::YesNo},
    {"renderer.motion_vectors", "true", "motion-vectors", "false", HoldKind::YesNo},
    {"renderer.upscaler", "dlss", "dlss", "off", HoldKind::Word},
    {"renderer.dlss_rr", "on", "ray-reconstruction", "off", HoldKind::YesNo},
    {"renderer.rt_shadows", "true", "ray-tracing", "false", HoldKind::YesNo},
    {"renderer.rt_ao", "true", "ray-tracing", "false", HoldKind::YesNo},
    {"renderer.rt_reflections", "true", "ray-tracing", "false", HoldKind::YesNo},
    {"renderer.rt_gi", "true", "ray-tracing", "false", HoldKind::YesNo},
    {"renderer.path_tracing", "on", "ray-tracing", "off", HoldKind::YesNo},
    {"renderer.vrs", "true", "vrs", "false", HoldKind::YesNo},
}};

bool isRayTracingKey(std::string_view key)
{
    for (std::string_view rayKey : {"renderer.ray_tracing", "renderer.rt_gi", "renderer.rt_shadows",
                                    "renderer.rt_reflections", "renderer.rt_ao", "renderer.dlss_rr",
                                    "renderer.path_tracing"})
        if (key == rayKey)
            return true;
    return false;
}

const std::array<OlderKeyName, 1> olderKeyNames{{{"modern.aircraft", "modern.objects"}}};

bool isMainFileOnlyKey(std::string_view key)
{
    return key.starts_with("settings.") || key.starts_with("modifiers.");
}

bool isBuildStampKey(std::string_view key)
{
    return key == "settings.build" || key == "settings.build_date";
}

} // namespace qv
