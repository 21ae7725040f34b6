// Plain-text answers about the store: the files in force, where a key's value came from,
// the keys nothing reads, and the whole listing.

#include "app/settings/graphics_settings.h"
#include "app/settings/mode_words.h"
#include "app/settings/renderer_settings.h"
#include "app/settings/settings_tables.h"

#include <algorithm>

namespace qv {

namespace {

// Keys that code of this build reads: the key table's and those the mode and backend rows
// work on. A subsystem that reads further keys adds them here, so that the listing does
// not call them unread.
bool isReadByBuild(const std::string& key)
{
    for (const auto& [tableKey, fallback] : settingsKeyTable())
        if (key == tableKey)
            return true;
    if (isRayTracingKey(key) || isRendererKey(key))
        return true;
    for (const ModeKeyRow& row : modeFixedKeys)
        if (key == row.key)
            return true;
    for (const ModeKeyRow& row : modeDefaultKeys)
        if (key == row.key)
            return true;
    for (const BackendHoldRow& row : backendHoldRows)
        if (key == row.key)
            return true;
    return false;
}

} // namespace

std::string GraphicsSettings::describeFiles() const
{
    std::string text = path;
    if (!modeInForce.empty()) {
        text += " + " + modeFile + " (mode " + modeInForce;
        if (!heldMode.empty() && heldMode != normalizeModeWord(fileMode))
            text += ", held; the file says " + (fileMode.empty() ? std::string("none") : fileMode);
        if (!askedMode.empty())
            text += ", in place of " + askedMode + ": " + askedReason;
        text += ")";
    }
    if (!heldHud.empty())
        text += "; the HUD held at " + heldHud + " for this session";
    return text;
}

std::string GraphicsSettings::keySource(const std::string& key) const
{
    switch (sourceOf(key)) {
    case SettingSource::Default: return "default";
    case SettingSource::MainFile: return path;
    case SettingSource::ModeFile: return modeFile;
    case SettingSource::InMemory: return "set, in memory only";
    case SettingSource::FixedByMode: return "fixed by mode " + modeInForce;
    case SettingSource::ModeStyle: return "mode " + modeInForce + "'s style (neither file names it)";
    case SettingSource::ModeDefault: return "mode " + modeInForce + "'s default (neither file names it)";
    case SettingSource::HeldAtModern:
        return "held at the modern mode's by the backend in force (" + advancedRefusal() + ")";
    case SettingSource::HeldByBackend: {
        auto it = heldKeys.find(key);
        if (it == heldKeys.end() || it->second >= backendHoldRows.size())
            return "held by the backend in force";
        const BackendHoldRow& row = backendHoldRows[it->second];
        return std::string("held at ") + row.heldValue + ": " + backendName + " does not draw `" + row.value +
               "` (it answers no to `" + row.capability + "`)";
    }
    case SettingSource::RayTracingFile: return rayTracingFile;
    case SettingSource::HudHeld:
        return "held for this session by the = key or `settings hud` (`settings hud file` gives the files the say "
               "again)";
    }
    return "default";
}

std::vector<std::string> GraphicsSettings::unreadKeys() const
{
    std::vector<std::string> unread;
    for (const std::string& key : keyOrder) {
        if (key.starts_with("debug.") || key.starts_with("settings.") || key.starts_with("modifiers."))
            continue;
        if (!isReadByBuild(key))
            unread.push_back(key);
    }
    return unread;
}

std::string GraphicsSettings::describeKeys() const
{
    std::string text = "file " + describeFiles() + "\n";
    size_t width = 0;
    for (const std::string& key : keyOrder)
        width = std::max(width, key.size() + values.at(key).size() + 3);
    for (const std::string& key : keyOrder) {
        const std::string& value = values.at(key);
        const size_t pairLength = key.size() + value.size() + 3;
        text += "  " + key + " = " + value + std::string(width + 4 - pairLength, ' ') + keySource(key);
        auto over = fileValues.find(key);
        if (over != fileValues.end())
            text += "   (over " + path + "'s " + (over->second.empty() ? std::string("''") : over->second) + ")";
        text += "\n";
    }
    for (const std::string& note : notes)
        text += "problem: " + note + "\n";
    const std::vector<std::string> unread = unreadKeys();
    if (!unread.empty()) {
        text += "no consumer in this build (kept, but nothing reads them):";
        for (const std::string& key : unread)
            text += " " + key;
        text += "\n";
    }
    return text;
}

std::string settingsSummary(const GraphicsSettings& settings, bool mainFileMade)
{
    const bool fromConfig = settings.createdFromConfig;
    std::string made;
    if (mainFileMade)
        made = fromConfig ? "created from config, " : "created with defaults, ";
    else if (settings.modeFileCreated)
        made = fromConfig ? "the mode's file created from config, " : "the mode's file created from its preset, ";
    return "settings " + settings.describeFiles() + ": " + made + std::to_string(settings.keyOrder.size()) + " keys" +
           (settings.malformedLines != 0 ? " (some lines malformed)" : "");
}

} // namespace qv
