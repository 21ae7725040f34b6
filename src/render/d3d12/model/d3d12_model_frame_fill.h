#pragma once
// How the backend fills a model frame for the current view: whether models can be drawn
// at all (the scene's depth on, a camera to project them by), the view's targets, how the
// console's shown rectangle lands on them, the ray-tracing asks held to what the device
// and programs can do, the camera, and the look with the lamps the settings take out.

#include "render/d3d12/model/d3d12_model_view.h"
#include "render/display/display_map.h"
#include "render/frame/camera_source.h"

#include <array>
#include <cstdint>
#include <string>

namespace qv {

struct PathSettings;
struct D3D12ModelFrame;
struct D3D12Texture;
struct ModelLighting;
struct RendererOptions;

// What the backend knows of the view when a frame step wants its models.
struct ModelFrameSources {
    const RendererOptions* options = nullptr; // none: the models are not drawn
    CameraSource camera;
    bool dxil = false;
    uint32_t raytracingTier = 0; // as Direct3D numbers it: 11 for tier 1.1
    ModelViewChoice view;
    DisplayMap map;                       // the current view's
    std::array<int32_t, 4> consoleRect{}; // the console's shown rectangle: x0, y0, x1, y1
    std::array<float, 2> jitter{};        // target pixels
    float upscalerMipBias = 0.0f;
    D3D12Texture* picture = nullptr;
    D3D12Texture* secondTarget = nullptr; // none while the second targets are off
    D3D12Texture* depth = nullptr;
    uint32_t samplerOverride = 0;
    const ModelLighting* look = nullptr; // the scene's; none: the defaults
};

// The path tracer's settings as the options carry them.
PathSettings pathSettingsOf(const RendererOptions& options);

// Fills the frame and gives true, or leaves it and gives false with "not drawn: " and why.
[[nodiscard]] bool fillModelFrame(const ModelFrameSources& sources, D3D12ModelFrame& frame, std::string& reason);

} // namespace qv
