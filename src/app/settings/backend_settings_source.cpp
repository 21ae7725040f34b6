#include "app/settings/backend_settings_source.h"

#include "app/settings/graphics_settings.h"

namespace qv {

std::optional<std::string> BackendSettingsSource::stored(const char* key) const
{
    const auto found = settings.values.find(key);
    if (found == settings.values.end())
        return std::nullopt;
    return found->second;
}

} // namespace qv
