#include "app/settings/settings_tables.h"

#include "app/settings/settings_keys.h"

namespace qv {

SettingPairs settingsKeyTable()
{
    SettingPairs pairs;
    pairs.reserve(keyTableRows.size());
    for (const KeyDefault& row : keyTableRows)
        pairs.emplace_back(row.key, row.text);
    return pairs;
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
    "advanced-mode", "modern-light",       "render-scale", "motion-vectors",
    "dlss",          "ray-reconstruction", "ray-tracing",  "vrs",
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
    for (std::string_view rayKey :
         {"renderer.ray_tracing", "renderer.rt_gi", "renderer.rt_shadows", "renderer.rt_reflections", "renderer.rt_ao",
          "renderer.dlss_rr", "renderer.path_tracing"})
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
    return key == setting::build.name || key == setting::buildDate.name;
}

} // namespace qv
