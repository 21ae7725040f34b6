#include "app/settings/graphics_settings.h"

#include "app/settings/mode_words.h"
#include "app/settings/renderer_words.h"
#include "app/settings/settings_keys.h"
#include "base/ascii_case.h"
#include "base/number_text.h"
#include "base/text_utils.h"
#include "base/yes_no_word.h"

#include <cmath>
#include <cstdint>
#include <string_view>

namespace qv {

namespace {

void appendKey(std::string* list, const char* key)
{
    if (!list)
        return;
    if (!list->empty())
        *list += ", ";
    *list += key;
}

} // namespace

std::string GraphicsSettings::getString(const std::string& key, const std::string& fallback) const
{
    auto it = values.find(key);
    return it == values.end() ? fallback : it->second;
}

bool GraphicsSettings::getBool(const std::string& key, bool fallback) const
{
    auto it = values.find(key);
    return it == values.end() ? fallback : readYesNoWord(it->second).value_or(fallback);
}

std::string GraphicsSettings::getString(const TextKey& key) const
{
    auto it = values.find(key.name);
    return it == values.end() ? std::string(key.fallback) : it->second;
}

bool GraphicsSettings::getBool(const YesNoKey& key) const
{
    return getBool(key.name, key.fallback);
}

int32_t GraphicsSettings::getInt(const WholeKey& key) const
{
    return getInt(key.name, clampToInt32(key.fallback));
}

bool GraphicsSettings::isBoolWord(const std::string& key) const
{
    auto it = values.find(key);
    return it != values.end() && readYesNoWord(it->second).has_value();
}

bool GraphicsSettings::getBoolNotingBad(const char* key, bool fallback, std::string* badKeys) const
{
    auto it = values.find(key);
    if (it == values.end())
        return fallback;
    if (const std::optional<bool> word = readYesNoWord(it->second))
        return *word;
    appendKey(badKeys, key);
    return fallback;
}

bool GraphicsSettings::getBoolNotingBad(const YesNoKey& key, std::string* badKeys) const
{
    return getBoolNotingBad(key.name, key.fallback, badKeys);
}

int32_t GraphicsSettings::getInt(const std::string& key, int32_t fallback) const
{
    auto it = values.find(key);
    if (it == values.end() || it->second.empty())
        return fallback;
    int32_t number = 0;
    return readWholeInt32(it->second, 0, number) ? number : fallback;
}

float GraphicsSettings::getFloat(const std::string& key, float fallback) const
{
    auto it = values.find(key);
    double number = 0;
    if (it == values.end() || !readWholeDouble(it->second, number))
        return fallback;
    return float(number);
}

float GraphicsSettings::getNumberUpTo(const char* key, float fallback, float maximum, std::string* badKeys) const
{
    auto it = values.find(key);
    if (it == values.end() || it->second.empty())
        return fallback;
    double number = 0;
    if (!readWholeDouble(it->second, number) || number < 0) {
        appendKey(badKeys, key);
        return fallback;
    }
    if (std::isnan(number) || number > double(maximum))
        return maximum;
    return float(number);
}

float GraphicsSettings::getNumberUpTo(const NumberKey& key, float maximum, std::string* badKeys) const
{
    return getNumberUpTo(key.name, float(key.fallback), maximum, badKeys);
}

double GraphicsSettings::getNumberOrAuto(const std::string& key) const
{
    const std::string text = getString(key, "auto");
    double number = 0;
    if (isAuto(text) || !readWholeDouble(text, number) || !(number >= 0))
        return -1;
    return number;
}

bool GraphicsSettings::hasKey(const std::string& key) const
{
    return values.count(key) != 0;
}

bool GraphicsSettings::isAdvanced() const
{
    return modeInForce != "modern" && modeInForce != "console";
}

bool GraphicsSettings::hasCapability(const char* capability) const
{
    return backendName.empty() || backendCaps.count(capability) != 0;
}

std::string GraphicsSettings::advancedRefusal() const
{
    if (hasCapability("advanced-mode"))
        return {};
    return backendName + " draws the console's and the modern mode only: the advanced mode is Direct3D 12's";
}

void GraphicsSettings::set(const std::string& key, const std::string& value, SettingSource source)
{
    auto [it, added] = values.try_emplace(key, value);
    if (added)
        keyOrder.push_back(key);
    else
        it->second = value;
    sources[key] = source;
}

void GraphicsSettings::addNote(std::string note)
{
    if (notes.size() < keptNotes) {
        notes.push_back(std::move(note));
        return;
    }
    ++notesLeftOut;
    std::string tally = "and " + std::to_string(notesLeftOut) + " more notes, not kept";
    if (notes.size() == keptNotes)
        notes.push_back(std::move(tally));
    else
        notes.back() = std::move(tally);
}

SettingSource GraphicsSettings::sourceOf(const std::string& key) const
{
    auto it = sources.find(key);
    return it == sources.end() ? SettingSource::Default : it->second;
}

bool GraphicsSettings::readWithMode(const std::string& mode, GraphicsSettings& out) const
{
    GraphicsSettings fresh;
    fresh.makesNoFiles = true;
    fresh.heldMode = normalizeModeWord(mode);
    fresh.configFolder = configFolder;
    if (!fresh.read(path, nullptr) || fresh.modeInForce != fresh.heldMode)
        return false;
    out = std::move(fresh);
    return true;
}

bool rereadSettings(GraphicsSettings& inForce, std::string& reason)
{
    GraphicsSettings scratch;
    scratch.heldMode = inForce.heldMode;
    scratch.heldHud = inForce.heldHud;
    scratch.configFolder = inForce.configFolder;
    scratch.onCopied = inForce.onCopied;
    scratch.heldBackMode = inForce.heldBackMode;
    scratch.heldBackDrawn = inForce.heldBackDrawn;
    scratch.heldBackReason = inForce.heldBackReason;
    scratch.backendName = inForce.backendName;
    scratch.backendCaps = inForce.backendCaps;
    if (!scratch.load(inForce.path.empty() ? "settings.ini" : inForce.path, reason))
        return false;
    inForce = std::move(scratch);
    return true;
}

} // namespace qv
