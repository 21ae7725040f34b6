#include "app/settings/settings_modifiers.h"

#include "app/settings/graphics_settings.h"

#include <algorithm>

namespace qv {

namespace {
constexpr const char* modifierPrefix = "modifiers.";
}

std::string modifiersInForce(const std::vector<std::string>& names, const GraphicsSettings& settings)
{
    std::string result;
    for (const std::string& name : names) {
        if (!settings.getBool(modifierPrefix + name, false))
            continue;
        if (!result.empty())
            result += ",";
        result += name;
    }
    return result.empty() ? "none" : result;
}

std::vector<std::string> strayModifierKeys(const std::vector<std::string>& names, const GraphicsSettings& settings)
{
    std::vector<std::string> stray;
    for (const std::string& key : settings.keyOrder) {
        if (!key.starts_with(modifierPrefix))
            continue;
        const bool known = std::any_of(names.begin(), names.end(),
                                       [&](const std::string& name) { return key == modifierPrefix + name; });
        if (!known)
            stray.push_back(key);
    }
    return stray;
}

} // namespace qv
