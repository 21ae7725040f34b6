#include "app/settings/settings_tables.h"

#include "app/settings/renderer_setting_keys.h"
#include "app/settings/settings_keys.h"

namespace qv {

SettingPairs settingsKeyTable()
{
    SettingPairs pairs;
    pairs.reserve(keyTableRows.size());
    for (const SettingKey& row : keyTableRows)
        pairs.emplace_back(row.name, row.defaultText);
    return pairs;
}

const std::array<ModeOwnedKey, 13> modeOwnedKeys{{
    {setting::modernSun.name, true, true},
    {setting::modernSky.name, true, true},
    {setting::modernHud.name, true, true},
    {setting::modernTerrain.name, true, true},
    {setting::modernWater.name, true, true},
    {setting::modernAspect.name, true, true},
    {setting::modernObjects.name, true, true},
    {setting::modernTextures.name, true, false},
    {setting::modernMovies.name, true, false},
    {setting::modernLines.name, true, false},
    {setting::modernMotion.name, true, false},
    {setting::modernWorld.name, true, false},
    {setting::modernCamera.name, false, true},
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
        out.emplace_back(setting::rendererBackend.name, "canvas");
    } else if (mode == "modern" || mode == "advanced") {
        if (mode == "modern")
            out.emplace_back(setting::modernInternalScale.name, "0");
        out.emplace_back(setting::modernMsaa.name, "1");
        out.emplace_back(setting::modernTextureFilter.name, "anisotropic16");
        out.emplace_back(setting::modernPerspective.name, "true");
        out.emplace_back(setting::modernDepth.name, "true");
        out.emplace_back(setting::modernWeld.name, "true");
        out.emplace_back(setting::modernVertexFog.name, "off");
        out.emplace_back(setting::modernTextureFog.name, "off");
        out.emplace_back(setting::modernFog.name, "on");
    } else {
        return false;
    }
    for (const ModeOwnedKey& key : modeOwnedKeys)
        out.emplace_back(key.key, modeStyleWord(key, mode));
    if (mode == "advanced")
        out.emplace_back(setting::modernTerrainCity.name, "true");
    return true;
}

namespace {
constexpr const char* tracesNothing = "the modern mode traces nothing";
}

const std::array<ModeKeyRow, 8> modeFixedKeys{{
    {"advanced", setting::modernInternalScale.name, "0", "the advanced mode draws at the display's resolution"},
    {"modern", setting::rendererRayTracing.name, "off", tracesNothing},
    {"modern", setting::rendererRtGi.name, "false", tracesNothing},
    {"modern", setting::rendererRtShadows.name, "false", tracesNothing},
    {"modern", setting::rendererRtReflections.name, "false", tracesNothing},
    {"modern", setting::rendererRtAo.name, "false", tracesNothing},
    {"modern", setting::rendererPathTracing.name, "off", tracesNothing},
    {"modern", setting::rendererDlssRr.name, "off", tracesNothing},
}};

const std::array<ModeKeyRow, 2> modeDefaultKeys{{
    {"advanced", setting::rendererReflex.name, "on", "the GPU is the slower part under ray tracing"},
    {"modern", setting::rendererReflex.name, "on", "a picture is begun while the GPU draws the one before"},
}};

const std::array<const char*, 8> capabilityNames{
    "advanced-mode", "modern-light",       "render-scale", "motion-vectors",
    "dlss",          "ray-reconstruction", "ray-tracing",  "vrs",
};

const std::array<BackendHoldRow, 13> backendHoldRows{{
    {setting::debugLight.name, "linear", "modern-light", "display", HoldKind::Word},
    {setting::rendererUpscaler.name, "plain", "render-scale", "off", HoldKind::Word},
    {setting::rendererRenderScale.name, "a scale other than 1", "render-scale", "1", HoldKind::Number},
    {setting::rendererJitter.name, "true", "render-scale", "false", HoldKind::YesNo},
    {setting::rendererMotionVectors.name, "true", "motion-vectors", "false", HoldKind::YesNo},
    {setting::rendererUpscaler.name, "dlss", "dlss", "off", HoldKind::Word},
    {setting::rendererDlssRr.name, "on", "ray-reconstruction", "off", HoldKind::YesNo},
    {setting::rendererRtShadows.name, "true", "ray-tracing", "false", HoldKind::YesNo},
    {setting::rendererRtAo.name, "true", "ray-tracing", "false", HoldKind::YesNo},
    {setting::rendererRtReflections.name, "true", "ray-tracing", "false", HoldKind::YesNo},
    {setting::rendererRtGi.name, "true", "ray-tracing", "false", HoldKind::YesNo},
    {setting::rendererPathTracing.name, "on", "ray-tracing", "off", HoldKind::YesNo},
    {setting::rendererVrs.name, "true", "vrs", "false", HoldKind::YesNo},
}};

bool isRayTracingKey(std::string_view key)
{
    for (std::string_view rayKey :
         {setting::rendererRayTracing.name, setting::rendererRtGi.name, setting::rendererRtShadows.name,
          setting::rendererRtReflections.name, setting::rendererRtAo.name, setting::rendererDlssRr.name,
          setting::rendererPathTracing.name})
        if (key == rayKey)
            return true;
    return false;
}

const std::array<OlderKeyName, 1> olderKeyNames{{{"modern.aircraft", setting::modernObjects.name}}};

bool isMainFileOnlyKey(std::string_view key)
{
    return key.starts_with("settings.") || key.starts_with("modifiers.");
}

bool isBuildStampKey(std::string_view key)
{
    return key == setting::build.name || key == setting::buildDate.name;
}

} // namespace qv
