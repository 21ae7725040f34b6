#include "app/settings/backend_settings_source.h"

#include "app/settings/graphics_settings.h"

namespace qv {

std::string BackendSettingsSource::text(const std::string& key, const std::string& fallback) const
{
    return settings.getString(key, fallback);
}

bool BackendSettingsSource::yesNo(const std::string& key, bool fallback) const
{
    return settings.getBool(key, fallback);
}

std::optional<std::string> BackendSettingsSource::stored(const std::string& key) const
{
    const auto found = settings.values.find(key);
    if (found == settings.values.end())
        return std::nullopt;
    return found->second;
}

} // namespace qv
