// Changes to the store while the title runs: values set in memory, the mode and HUD words
// held for the run, and the listings of the modes and the HUD.

#include "app/settings/graphics_settings.h"
#include "app/settings/mode_words.h"
#include "app/settings/settings_files.h"
#include "app/settings/settings_keys.h"
#include "app/settings/settings_tables.h"
#include "base/ascii_case.h"
#include "base/text_utils.h"

namespace qv {

std::string canonicalKey(const std::string& key)
{
    for (const OlderKeyName& row : olderKeyNames)
        if (key == row.older)
            return row.newer;
    return key;
}

const ModeKeyRow* GraphicsSettings::fixedRow(const std::string& key) const
{
    for (const ModeKeyRow& row : modeFixedKeys)
        if (modeInForce == row.mode && key == row.key)
            return &row;
    return nullptr;
}

std::string GraphicsSettings::fixedNote(const std::string& key) const
{
    const ModeKeyRow* row = fixedRow(key);
    if (!row)
        return {};
    return std::string("fixed at ") + row->value + " by mode " + modeInForce + ": " + row->reason;
}

bool GraphicsSettings::setInMemory(const std::string& key, const std::string& value)
{
    const std::string name = canonicalKey(key);
    if (fixedRow(name))
        return false;
    set(name, value, SettingSource::InMemory);
    // A value set here meets the hold a reading puts on the advanced styles.
    holdAdvancedStyles();
    return true;
}

bool GraphicsSettings::takeModeWord(const std::string& word, std::string* usage)
{
    const std::string normal = normalizeModeWord(word);
    if (normal == "file") {
        heldMode.clear();
        return true;
    }
    if (normal == "next") {
        const std::string current = modeInForce.empty() ? normalizeModeWord(fileMode) : modeInForce;
        size_t first = 0;
        for (size_t i = 0; i < modeWords.size(); ++i)
            if (current == modeWords[i])
                first = (i + 1) % modeWords.size();
        std::string taken(modeWords[first]);
        for (size_t step = 0; step < modeWords.size(); ++step) {
            const std::string candidate(modeWords[(first + step) % modeWords.size()]);
            if (!modeHeldBack(candidate, nullptr, nullptr)) {
                taken = candidate;
                break;
            }
        }
        heldMode = taken;
        return true;
    }
    if (!isFileWord(normal)) {
        if (usage)
            *usage = "settings mode NAME | next | file   (NAME: console, modern, advanced, or any word with a file)";
        return false;
    }
    heldMode = normal;
    return true;
}

std::string GraphicsSettings::hudInForce() const
{
    auto it = values.find(setting::modernHud.name);
    if (it == values.end())
        return "console";
    return toLower(std::string(trimBlanks(it->second)));
}

bool GraphicsSettings::takeHudWord(const std::string& word, std::string* usage)
{
    std::string hud = toLower(std::string(trimBlanks(word)));
    if (hud == "file") {
        heldHud.clear();
        return true;
    }
    if (hud == "next")
        hud = hudInForce() == "advanced" ? "modern" : "advanced";
    if (hud != "console" && hud != "modern" && hud != "advanced") {
        if (usage)
            *usage = "settings hud [console | modern | advanced | next | file]";
        return false;
    }
    heldHud = hud;
    return true;
}

std::string GraphicsSettings::describeModes() const
{
    std::string text;
    if (!modeInForce.empty())
        text += "mode " + modeInForce + " (" + modeFile + ")\n";
    else
        text += "no mode: " + path + " is the whole of the settings\n";
    text += "  the file says " + (fileMode.empty() ? std::string("none") : fileMode);
    if (!heldMode.empty())
        text += "; held to " + heldMode + " for this session (`settings mode file` lets the file decide again)";
    text += "\n";
    if (!heldBackMode.empty()) {
        text += "  " + heldBackMode + " is withheld here, " + heldBackDrawn +
                " drawn in its place and ~ stepping over it: " + heldBackReason;
        if (!askedMode.empty())
            text += " (it was asked for)";
        text += "\n";
    }
    if (!hasCapability("advanced-mode")) {
        text += "  advanced is held back, modern drawn in its place and ~ stepping over it: " + advancedRefusal();
        if (askedMode == "advanced")
            text += " (it was asked for)";
        text += "\n";
    }
    const std::string mainPath = path.empty() ? std::string("settings.ini") : path;
    for (std::string_view mode : modeWords) {
        const std::string word(mode);
        const std::string filePath = modeFilePath(mainPath, word);
        text += "  " + word + std::string(word.size() < 10 ? 10 - word.size() : 0, ' ') + filePath;
        if (!settingsFileExists(filePath))
            text += "   (not made yet)";
        if (word == modeInForce)
            text += "   <- in force";
        if (modeHeldBack(word, nullptr, nullptr))
            text += "   (held back)";
        text += "\n";
    }
    for (const std::string& note : notes)
        text += "problem: " + note + "\n";
    return text;
}

std::string GraphicsSettings::describeHud() const
{
    std::string text = std::string(setting::modernHud.name) + " = " + getString(setting::modernHud) + "   " +
                       keySource(setting::modernHud.name) + "\n";
    if (!heldHud.empty())
        text += "  the files say " + (fileHud.empty() ? std::string("nothing (its default, console)") : fileHud) + "\n";
    return text;
}

} // namespace qv
