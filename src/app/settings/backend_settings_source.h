#pragma once

// The settings store as the Direct3D 11 backend reads it by key.

#include "world/render_settings/backend_settings.h"

namespace qv {

class GraphicsSettings;

class BackendSettingsSource final : public BackendSettings {
public:
    explicit BackendSettingsSource(const GraphicsSettings& settings) : settings(settings) {}
    std::optional<std::string> stored(const char* key) const override;

private:
    const GraphicsSettings& settings;
};

} // namespace qv
