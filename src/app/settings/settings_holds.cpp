// The mode in force and what the backend in force and the current run hold over the values read.

#include "app/settings/graphics_settings.h"
#include "app/settings/mode_words.h"
#include "app/settings/renderer_words.h"
#include "app/settings/settings_keys.h"
#include "app/settings/settings_tables.h"
#include "base/number_text.h"
#include "base/text_utils.h"

#include <cstdlib>

namespace qv {

namespace {

// Whether a mode-owned key's value asks for its advanced style: a word beginning with
// "advanced", or another word the key reads as an advanced style the backend without the
// advanced mode does not draw. Its physical sky ("atmosphere", "physical"), the sun's light
// ("light", "bloom"), its built ground ("on", "true") and the physical water over that
// ground ("physical") it draws.
bool asksAdvancedStyle(std::string_view key, std::string_view value)
{
    if (value.starts_with("advanced"))
        return true;
    if (key == setting::modernObjects.name)
        return parseObjectsMode(value, nullptr) == 2;
    return false;
}

} // namespace

std::string GraphicsSettings::modeWord() const
{
    return normalizeModeWord(heldMode.empty() ? fileMode : heldMode);
}

bool GraphicsSettings::modeHeldBack(const std::string& word, std::string* drawnInstead, std::string* reason) const
{
    if (word == "advanced" && !hasCapability("advanced-mode")) {
        if (drawnInstead)
            *drawnInstead = "modern";
        if (reason)
            *reason = advancedRefusal();
        return true;
    }
    if (!heldBackMode.empty() && heldBackMode == word && !heldBackDrawn.empty()) {
        if (drawnInstead)
            *drawnInstead = heldBackDrawn;
        if (reason)
            *reason = heldBackReason;
        return true;
    }
    return false;
}

void GraphicsSettings::holdAdvancedStyles()
{
    advancedCapable = hasCapability("advanced-mode");
    advancedAsked = false;
    for (const ModeOwnedKey& owned : modeOwnedKeys) {
        if (std::string_view(owned.key) == setting::modernHud.name)
            continue;
        auto it = values.find(owned.key);
        if (it == values.end() || !asksAdvancedStyle(owned.key, trimBlanks(it->second)))
            continue;
        advancedAsked = true;
        if (!advancedCapable)
            set(owned.key, owned.modernStyle ? "modern" : "console", SettingSource::HeldAtModern);
    }
}

void GraphicsSettings::holdForBackend()
{
    heldRows.clear();
    heldKeys.clear();
    capsSeen.clear();
    for (uint32_t number = 0; number < backendHoldRows.size(); ++number) {
        const BackendHoldRow& row = backendHoldRows[number];
        const bool have = hasCapability(row.capability);
        if (have)
            capsSeen.insert(row.capability);
        if (!holdRowApplies(row))
            continue;
        heldRows.insert(number);
        if (!have) {
            set(row.key, row.heldValue, SettingSource::HeldByBackend);
            heldKeys[row.key] = number;
        }
    }
}

bool GraphicsSettings::holdRowApplies(const BackendHoldRow& row) const
{
    auto it = values.find(row.key);
    if (it == values.end())
        return false;
    const std::string_view value = trimBlanks(it->second);
    switch (row.kind) {
    case HoldKind::YesNo: return isBoolWord(row.key) && getBool(row.key, false);
    case HoldKind::Number: {
        double number = 0;
        if (readWholeDouble(std::string(value), number))
            return number != std::strtod(row.heldValue, nullptr);
        return value != row.heldValue;
    }
    case HoldKind::Word: return value == row.value;
    }
    return false;
}

void GraphicsSettings::holdHud()
{
    if (heldHud.empty())
        return;
    // Before the key table's defaults are filled in: empty when no file names the key.
    if (sourceOf(setting::modernHud.name) != SettingSource::HudHeld)
        fileHud = getString(setting::modernHud.name, "");
    set(setting::modernHud.name, heldHud, SettingSource::HudHeld);
}

bool GraphicsSettings::backendHoldsChanged() const
{
    for (uint32_t number : heldRows) {
        const char* capability = backendHoldRows[number].capability;
        if (hasCapability(capability) != (capsSeen.count(capability) != 0))
            return true;
    }
    return false;
}

bool GraphicsSettings::needsRereading() const
{
    if (!modeInForce.empty() && modeHeldBack(modeInForce, nullptr, nullptr))
        return true;
    if (!askedMode.empty() && !modeHeldBack(askedMode, nullptr, nullptr))
        return true;
    if (backendHoldsChanged())
        return true;
    return advancedAsked && hasCapability("advanced-mode") != advancedCapable;
}

} // namespace qv
