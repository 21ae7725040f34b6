// Reading the settings files in their layers: the ray-tracing file, the main file, the
// mode's file, the mode's own rows, the holds, and the key table's defaults.

#include "app/settings/graphics_settings.h"
#include "app/settings/mode_words.h"
#include "app/settings/settings_files.h"
#include "app/settings/settings_keys.h"
#include "app/settings/settings_tables.h"
#include "base/text_utils.h"

#include <filesystem>
#include <sstream>

namespace qv {

namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

const char* newerKeyName(const std::string& key)
{
    for (const OlderKeyName& row : olderKeyNames)
        if (key == row.older)
            return row.newer;
    return nullptr;
}

// Defaults are written only where no file is: a main file that is there but cannot be
// read (or whose presence cannot be told) holds the user's settings and is left alone.
[[nodiscard]] bool mainFileIsMissing(const std::string& mainPath, const std::string& readReason, std::string& reason)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(std::filesystem::path(mainPath), error);
    if (status.type() == std::filesystem::file_type::not_found)
        return mayMakeSettingsFile(mainPath, reason);
    reason = readReason +
             "; it is there but cannot be read, so it is kept as it is and no settings are made in its place";
    return false;
}

} // namespace

bool GraphicsSettings::load(const std::string& mainPath, std::string& reason, bool* created)
{
    const SettingPairs keyTable = settingsKeyTable();
    std::string firstReason;
    const bool readFirstTime = read(mainPath, &firstReason);
    bool ok = readFirstTime;
    if (!ok)
        ok = mainFileIsMissing(mainPath, firstReason, reason) && makeMainFile(mainPath, reason);
    for (const auto& [key, fallback] : keyTable)
        if (!values.count(key))
            set(key, fallback, SettingSource::Default);
    if (created)
        *created = !readFirstTime;
    return ok;
}

bool GraphicsSettings::read(const std::string& mainPath, std::string* reason)
{
    path = mainPath;
    values.clear();
    keyOrder.clear();
    named.clear();
    sources.clear();
    fileValues.clear();
    notes.clear();
    notesLeftOut = 0;
    modeInForce.clear();
    modeFile.clear();
    fileMode.clear();
    askedMode.clear();
    askedReason.clear();
    rayTracingFile.clear();
    malformedLines = 0;
    modeFileCreated = false;
    createdFromConfig = false;
    loaded = false;

    readRayTracingFile();
    if (!readFile(mainPath, SettingSource::MainFile, reason))
        return false;
    loaded = true;
    fileMode = getString(setting::mode);
    readModeFile();
    holdAdvancedStyles();
    holdForBackend();
    holdHud();
    return true;
}

bool GraphicsSettings::readFile(const std::string& filePath, SettingSource role, std::string* reason)
{
    std::string bytes;
    std::string why;
    if (!plat::readWholeFile(std::filesystem::path(filePath), settingsFileCap, bytes, why)) {
        if (reason)
            *reason = why;
        return false;
    }
    std::istringstream in(std::move(bytes));
    std::set<std::string> keysOfThisFile;
    std::string section;
    std::string line;
    bool firstLine = true;
    while (std::getline(in, line)) {
        std::string_view content(line);
        // Editors that save UTF-8 often put a byte-order mark first; it is no part of the text.
        if (firstLine && content.starts_with(byteOrderMark))
            content.remove_prefix(byteOrderMark.size());
        firstLine = false;
        content = trimBlanks(content.substr(0, content.find_first_of("#;")));
        if (content.empty())
            continue;
        if (content.front() == '[' && content.back() == ']') {
            section = std::string(trimBlanks(content.substr(1, content.size() - 2)));
            continue;
        }
        const size_t equals = content.find('=');
        if (equals == std::string_view::npos) {
            ++malformedLines;
            continue;
        }
        const std::string_view name = trimBlanks(content.substr(0, equals));
        const std::string value(trimBlanks(content.substr(equals + 1)));
        std::string key = section.empty() ? std::string(name) : section + "." + std::string(name);
        keysOfThisFile.insert(key);
        // An older name gives way to a line of this file under the newer one.
        if (const char* newer = newerKeyName(key)) {
            if (keysOfThisFile.count(newer))
                continue;
            key = newer;
        }

        if (role != SettingSource::MainFile && isBuildStampKey(key))
            continue;
        if (role == SettingSource::RayTracingFile && !isRayTracingKey(key)) {
            addNote(filePath + " names " + key + ", which is not a ray-tracing key; ignored");
            continue;
        }
        if (role == SettingSource::ModeFile) {
            if (isMainFileOnlyKey(key)) {
                addNote(filePath + " names " + key + ", which only the main file can; ignored");
                continue;
            }
            if (sourceOf(key) == SettingSource::MainFile)
                fileValues[key] = values[key];
        }
        set(key, value, role);
        named.insert(key);
    }
    return true;
}

void GraphicsSettings::readRayTracingFile()
{
    const std::string rayPath = modeFilePath(path, "raytracing");
    if (!settingsFileExists(rayPath)) {
        const std::string copy = configCopyOf(rayPath);
        if (copy.empty())
            return;
        if (makesNoFiles) {
            readFile(copy, SettingSource::RayTracingFile);
            return;
        }
        std::string reason;
        if (!copySettingsFile(copy, rayPath, reason)) {
            addNote(reason);
            return;
        }
        createdFromConfig = true;
        fileMade(rayPath);
    }
    std::string reason;
    if (readFile(rayPath, SettingSource::RayTracingFile, &reason))
        rayTracingFile = rayPath;
    else
        addNote(reason);
}

void GraphicsSettings::readModeFile()
{
    std::string word = modeWord();
    if (word.empty())
        return;
    std::string drawnInstead;
    std::string heldBackReason;
    if (modeHeldBack(word, &drawnInstead, &heldBackReason)) {
        askedMode = word;
        askedReason = heldBackReason;
        word = drawnInstead;
    }
    const std::string onlyMain = "; only " + path + " is in force";
    if (!isFileWord(word)) {
        addNote("mode '" + word + "' is not a word a file can be named by (letters, digits, - and _)" + onlyMain);
        return;
    }

    const std::string modePath = modeFilePath(path, word);
    bool readIt = true;
    if (!settingsFileExists(modePath)) {
        if (makesNoFiles) {
            const std::string copy = configCopyOf(modePath);
            SettingPairs preset;
            if (!copy.empty()) {
                if (!readFile(copy, SettingSource::ModeFile))
                    return;
            } else if (modePreset(word, preset)) {
                for (const auto& [key, value] : preset) {
                    set(key, value, SettingSource::ModeFile);
                    named.insert(key);
                }
            } else {
                return;
            }
            readIt = false;
        } else {
            std::string reason;
            const ModeFileMade made = makeModeFile(modePath, word, reason);
            if (made == ModeFileMade::NothingToMake) {
                addNote("mode '" + word + "' has no file " + modePath +
                        " and is not console, modern or advanced, so none was made" + onlyMain);
                return;
            }
            if (made == ModeFileMade::Failed) {
                addNote(reason + onlyMain);
                return;
            }
            modeFileCreated = true;
        }
    }
    std::string reason;
    if (readIt && !readFile(modePath, SettingSource::ModeFile, &reason)) {
        addNote(reason + onlyMain);
        return;
    }

    modeInForce = word;
    modeFile = modePath;

    SettingPairs preset;
    if (modePreset(word, preset)) {
        for (const ModeOwnedKey& owned : modeOwnedKeys) {
            if (named.count(owned.key))
                continue;
            for (const auto& [key, value] : preset)
                if (key == owned.key)
                    set(key, value, SettingSource::ModeStyle);
        }
    }
    for (const ModeKeyRow& row : modeDefaultKeys)
        if (word == row.mode && !named.count(row.key))
            set(row.key, row.value, SettingSource::ModeDefault);
    for (const ModeKeyRow& row : modeFixedKeys) {
        if (word != row.mode)
            continue;
        const SettingSource source = sourceOf(row.key);
        if (source == SettingSource::ModeFile && values[row.key] != row.value)
            addNote(modePath + " names " + row.key + " = " + values[row.key] + ", which mode " + word + " fixes at " +
                    row.value + " (" + row.reason + "); ignored");
        if (source == SettingSource::MainFile)
            fileValues[row.key] = values[row.key];
        set(row.key, row.value, SettingSource::FixedByMode);
        named.insert(row.key);
    }
}

} // namespace qv
