#pragma once

// The Direct3D backends' options, read from the settings in force whenever a backend sets
// up its targets: the store is the host's one store, which a re-reading (F7, a change of
// mode or of backend) refills in place, so every read sees the settings then in force.

#include "world/render_settings/renderer_host.h"

namespace qv {

class GraphicsSettings;

class RendererSettingsSource final : public RendererHost {
public:
    explicit RendererSettingsSource(const GraphicsSettings& settings) : settings(settings) {}
    RendererOptions readOptions(const TargetAsk& ask, std::string* message) const override;
    bool wantsRayReconstruction() const override;
    // The settings in force first; then, when they were read in a mode, the console, modern
    // and advanced modes' settings in that order, the first that reads deciding.
    DlssWish dlssWish() const override;
    int32_t reflexSetting(bool* known) const override;

private:
    const GraphicsSettings& settings;
};

} // namespace qv
