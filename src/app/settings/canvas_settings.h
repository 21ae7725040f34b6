#pragma once

// The canvas renderer's options, read from the settings in force whenever it asks.

#include "render/display/canvas_renderer.h"

#include <string>

namespace qv {

class GraphicsSettings;

class CanvasSettings final : public CanvasOptions {
public:
    explicit CanvasSettings(const GraphicsSettings& settings) : settings(settings) {}
    std::string scaling() const override;

private:
    const GraphicsSettings& settings;
};

} // namespace qv
