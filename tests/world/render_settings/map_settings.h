#pragma once
// Settings from a map, as a renderer-side part reads them: a key not in the map is absent.

#include "world/render_settings/backend_settings.h"

#include <map>
#include <optional>
#include <string>

namespace qv::test {

class MapSettings final : public BackendSettings {
public:
    MapSettings() = default;
    explicit MapSettings(std::map<std::string, std::string> values) : values(std::move(values)) {}
    std::optional<std::string> stored(const char* key) const override
    {
        const auto found = values.find(key);
        return found == values.end() ? std::nullopt : std::optional<std::string>(found->second);
    }

    std::map<std::string, std::string> values;
};

} // namespace qv::test
