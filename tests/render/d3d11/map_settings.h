#pragma once
// Backend settings answered from a map of stored texts, for the renderers' tests.

#include "render/d3d11/backend_settings.h"

#include <map>
#include <optional>
#include <string>

namespace qv {

class MapSettings final : public BackendSettings {
public:
    explicit MapSettings(std::map<std::string, std::string> values) : values(std::move(values)) {}
    std::optional<std::string> stored(const char* key) const override
    {
        const auto found = values.find(key);
        return found == values.end() ? std::nullopt : std::optional<std::string>(found->second);
    }

    std::map<std::string, std::string> values;
};

} // namespace qv
