// The facts a profile gives about its title beyond its code: modifiers and settings locks.
#include "core/title_profile.h"

#include <algorithm>

#include "core/game_edit.h"
#include "core/profile_number.h"
#include "core/title_module.h"

namespace qv {

namespace {

bool isKeyChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool isModeChar(char c)
{
    return isKeyChar(c) || (c >= 'A' && c <= 'Z') || c == '-';
}

} // namespace

bool TitleProfile::readModifier(const std::vector<std::string>& words, std::string& reason)
{
    if (words.size() < 3) {
        reason = "modifier KEY [PARAM=VALUE ...] LABEL";
        return false;
    }
    const std::string& key = words[1];
    if (key == "none") {
        reason = "modifier none: `none` is the word for no modifier, and no key";
        return false;
    }
    for (char c : key) {
        if (!isKeyChar(c)) {
            reason = "modifier " + key + ": a key is lower-case letters, digits and _";
            return false;
        }
    }
    Modifier modifier;
    modifier.key = key;
    std::size_t i = 2;
    for (; i < words.size(); ++i) {
        const std::string& word = words[i];
        const std::size_t equals = word.find('=');
        if (equals == std::string::npos)
            break;
        int64_t value = 0;
        if (equals == 0 || !parseProfileNumber(word.substr(equals + 1), value) || value < INT32_MIN ||
            value > INT32_MAX) {
            reason = "modifier " + key + ": " + word + " is not PARAM=VALUE";
            return false;
        }
        modifier.settings.push_back({word.substr(0, equals), int32_t(value)});
    }
    if (i == words.size()) {
        reason = "modifier " + key + " has no label";
        return false;
    }
    for (; i < words.size(); ++i)
        modifier.label += (modifier.label.empty() ? "" : " ") + words[i];
    for (Modifier& existing : modifiers) {
        if (existing.key == key) {
            existing.label = modifier.label;
            existing.settings = modifier.settings;
            return true;
        }
    }
    modifiers.push_back(modifier);
    return true;
}

void TitleProfile::sortModifiers()
{
    std::vector<std::string> claimed;
    std::vector<Modifier> kept;
    for (const Modifier& modifier : modifiers) {
        bool good = true;
        for (const ModifierSetting& setting : modifier.settings) {
            const int index = operands.findParam(setting.param);
            std::string reason;
            if (index < 0 || !operands.params[std::size_t(index)].isSwitch)
                reason = "modifier " + modifier.key + ": " + setting.param + " is not a `switch` param";
            else
                for (const std::string& name : claimed)
                    if (name == setting.param)
                        reason = "modifier " + modifier.key + ": " + setting.param + " is another modifier's";
            if (!reason.empty()) {
                countMalformed(reason);
                good = false;
            }
        }
        if (!good)
            continue;
        for (const ModifierSetting& setting : modifier.settings)
            claimed.push_back(setting.param);
        kept.push_back(modifier);
    }
    modifiers = std::move(kept);
}

bool TitleProfile::readSettingsLock(const std::vector<std::string>& words, std::string& reason)
{
    if (words.size() < 3) {
        reason = "settings_lock MODE KEY=VALUE ...";
        return false;
    }
    const std::string& mode = words[1];
    for (char c : mode) {
        if (!isModeChar(c)) {
            reason = "settings_lock " + mode + ": a mode is a word";
            return false;
        }
    }
    for (std::size_t i = 2; i < words.size(); ++i) {
        const std::size_t equals = words[i].find('=');
        if (equals == std::string::npos || equals == 0 || equals + 1 == words[i].size()) {
            reason = "settings_lock " + mode + ": " + words[i] + " is not KEY=VALUE";
            return false;
        }
    }
    for (std::size_t i = 2; i < words.size(); ++i) {
        const std::size_t equals = words[i].find('=');
        const std::string key = words[i].substr(0, equals);
        const std::string value = words[i].substr(equals + 1);
        bool replaced = false;
        for (SettingsLock& lock : settingsLocks) {
            if (lock.mode == mode && lock.key == key) {
                lock.value = value;
                replaced = true;
            }
        }
        if (!replaced)
            settingsLocks.push_back({mode, key, value});
    }
    return true;
}

bool modifierHanded(const std::string& handed, const std::string& key)
{
    for (std::size_t at = 0; at <= handed.size();) {
        const std::size_t comma = std::min(handed.find(',', at), handed.size());
        if (handed.compare(at, comma - at, key) == 0)
            return true;
        at = comma + 1;
    }
    return false;
}

void applyModifiers(TitleProfile& profile, const std::string& handed, GameEdit& edit, Bus* bus)
{
    applyModifiers(profile.modifiers, &profile.operands, profile.titleModule, handed, edit, bus);
}

void applyModifiers(const std::vector<TitleProfile::Modifier>& modifiers, ProfileOperands* operands,
                    TitleModule* module, const std::string& handed, GameEdit& edit, Bus* bus)
{
    edit.inForce = handed;
    std::vector<std::string> on;
    for (const TitleProfile::Modifier& modifier : modifiers) {
        const bool isOn = modifierHanded(handed, modifier.key);
        if (isOn)
            on.push_back(modifier.key);
        if (!operands || operands->held)
            continue;
        for (const TitleProfile::ModifierSetting& setting : modifier.settings) {
            const int index = operands->findParam(setting.param);
            if (index >= 0)
                operands->setNow(std::size_t(index),
                                 isOn ? setting.value : operands->params[std::size_t(index)].console);
        }
    }
    if (!module || (on.empty() && edit.standing.empty()))
        return;
    edit.useBus(bus);
    module->editForModifiers(on, edit);
    if (on.empty())
        edit.putBack();
}

} // namespace qv
