// Making the settings files that are missing: copied from the config folder, else written
// from the key table or a mode's preset.

#include "app/settings/graphics_settings.h"
#include "app/settings/mode_words.h"
#include "app/settings/settings_files.h"
#include "app/settings/settings_keys.h"
#include "app/settings/settings_tables.h"
#include "platform/file_links.h"
#include "platform/os.h"

#include <filesystem>

namespace qv {

namespace {

SettingPairs mainFilePairs()
{
    SettingPairs pairs{{setting::mode.name, "console"}};
    for (auto& [key, value] : settingsKeyTable()) {
        if (key.starts_with("modern."))
            continue;
        pairs.emplace_back(key, key == setting::rendererBackend.name ? "d3d12" : value);
    }
    return pairs;
}

// The file format fixes "\r\n" line ends.
std::string withCrLf(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

std::string mainFileHeader()
{
    return "# QUAV Veldan - the settings every mode shares. See docs/SETTINGS.md for every key.\n"
           "# `mode` picks the file read over this one: this file's name with the mode\n"
           "# before its extension (settings.advanced.ini), holding that mode's backend and\n"
           "# [modern] keys. A key named in both is the mode's. console | modern | advanced.\n"
           "# Edited by hand or by the settings program; a running player re-reads it on F7,\n"
           "# and ~ steps to the next mode.\n";
}

} // namespace

std::string modeFileHeader(std::string_view mode)
{
    const std::string word(mode);
    return "# QUAV Veldan - the " + word + " mode's settings, read over the main file's\n# while its `mode` is " +
           word +
           ". Only what this mode chooses is named;\n# any key in docs/SETTINGS.md may be added, and one not named "
           "here "
           "takes\n# the main file's value, else its default.\n";
}

bool settingsFileExists(const std::string& filePath)
{
    std::error_code error;
    return std::filesystem::exists(std::filesystem::path(filePath), error);
}

bool mayMakeSettingsFile(const std::string& filePath, std::string& reason)
{
    const plat::LinkEnd end = plat::followLinks(std::filesystem::path(filePath));
    if (!end.dangling)
        return true;
    reason = "cannot open " + filePath + "; it is a link to " + end.path.string() +
             ", which is not there, so it is kept as it is and no settings are made in its place";
    return false;
}

bool copySettingsFile(const std::string& from, const std::string& to, std::string& reason)
{
    if (!mayMakeSettingsFile(to, reason))
        return false;
    std::string why;
    if (plat::copyFileNoOverwrite(std::filesystem::path(from), std::filesystem::path(to), settingsFileCap, why))
        return true;
    reason = "cannot copy " + from + " to " + to + ": " + why;
    return false;
}

bool writeSettingsFile(const std::string& filePath, std::string_view header,
                       const std::vector<std::pair<std::string, std::string>>& pairs, std::string& reason)
{
    if (!mayMakeSettingsFile(filePath, reason))
        return false;
    std::string text(header);
    std::string lastSection;
    for (const auto& [key, value] : pairs) {
        const size_t dot = key.find('.');
        const std::string section = dot == std::string::npos ? std::string() : key.substr(0, dot);
        const std::string name = dot == std::string::npos ? key : key.substr(dot + 1);
        if (section != lastSection)
            text += "\n[" + section + "]\n";
        lastSection = section;
        text += name + " = " + value + "\n";
    }
    std::string why;
    if (plat::writeFileAtomic(std::filesystem::path(filePath), withCrLf(text), why))
        return true;
    reason = "cannot write " + filePath;
    return false;
}

std::string GraphicsSettings::configCopyOf(const std::string& filePath) const
{
    if (configFolder.empty())
        return {};
    const std::filesystem::path candidate = std::filesystem::path(configFolder) /
                                            std::filesystem::path(filePath).filename();
    std::error_code error;
    if (!std::filesystem::is_regular_file(candidate, error))
        return {};
    return candidate.string();
}

void GraphicsSettings::fileMade(const std::string& filePath)
{
    if (!onCopied)
        return;
    std::string note = onCopied(filePath);
    if (!note.empty())
        addNote(std::move(note));
}

bool GraphicsSettings::makeMainFile(const std::string& mainPath, std::string& reason)
{
    const size_t notesBefore = notes.size();
    const std::string copy = configCopyOf(mainPath);
    if (!copy.empty()) {
        if (!copySettingsFile(copy, mainPath, reason))
            return false;
    } else if (!writeSettingsFile(mainPath, mainFileHeader(), mainFilePairs(), reason)) {
        return false;
    }
    fileMade(mainPath);
    // A mode's file that cannot be made leaves only the main file in force for that mode;
    // it is no reason to stop.
    for (std::string_view word : modeWords) {
        const std::string modePath = modeFilePath(mainPath, word);
        if (settingsFileExists(modePath))
            continue;
        std::string why;
        if (makeModeFile(modePath, std::string(word), why) == ModeFileMade::Failed)
            addNote(why);
    }
    const bool copied = !copy.empty() || createdFromConfig;
    std::vector<std::string> kept(notes.begin() + std::ptrdiff_t(notesBefore), notes.end());
    if (!read(mainPath, &reason))
        return false;
    notes.insert(notes.end(), kept.begin(), kept.end());
    modeFileCreated = true;
    if (copied)
        createdFromConfig = true;
    return true;
}

ModeFileMade GraphicsSettings::makeModeFile(const std::string& modePath, const std::string& mode, std::string& reason)
{
    const std::string copy = configCopyOf(modePath);
    if (!copy.empty()) {
        if (!copySettingsFile(copy, modePath, reason))
            return ModeFileMade::Failed;
        createdFromConfig = true;
        fileMade(modePath);
        return ModeFileMade::Made;
    }
    SettingPairs preset;
    if (!modePreset(mode, preset))
        return ModeFileMade::NothingToMake;
    if (!writeSettingsFile(modePath, modeFileHeader(mode), preset, reason))
        return ModeFileMade::Failed;
    fileMade(modePath);
    return ModeFileMade::Made;
}

} // namespace qv
