#include "world/render_settings/backend_settings.h"

#include "base/yes_no_word.h"

namespace qv {

std::string BackendSettings::text(const TextKey& key) const
{
    return stored(key.name).value_or(std::string(key.defaultText));
}

bool BackendSettings::yesNo(const YesNoKey& key) const
{
    const std::optional<std::string> text = stored(key.name);
    return text ? readYesNoWord(*text).value_or(key.fallback) : key.fallback;
}

} // namespace qv
