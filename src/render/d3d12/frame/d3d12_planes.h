#pragma once
// The console picture's planes at the internal scale: the VRAM mirror (the console's
// 1024×512 video memory, scale times larger, in colour), its multi-sampled twin when MSAA
// is on, and the depth and mask plane whose stencil holds the console's mask bit. The scale
// and sample count are settled once a frame from the settings, the device's largest MSAA
// count and the adapter's memory; the planes are made again only when either changes.

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/present/scale_fit.h"
#include "render/present/software_defaults.h"
#include "world/render_settings/renderer_options.h"
#include "world/render_settings/texture_filter_warning.h"

#include <cstdint>
#include <functional>
#include <string>

namespace qv {

class BackendSettings;
class D3D12Gpu;
class RendererHost;

// What the frame's picture is drawn for.
struct D3D12PlaneTarget {
    uint32_t referenceWidth = 0; // the host interface's size, 0 when none
    uint32_t referenceHeight = 0;
    bool showsInside = false; // the host interface shows inside the picture
    uint32_t chainWidth = 0;
    uint32_t chainHeight = 0;
    uint32_t consoleHeight = 240;
    // The frame carries a console frame of its own to fit the options to the output.
    bool fitsOutput = false;
};

class D3D12Planes {
public:
    explicit D3D12Planes(D3D12Gpu& gpu) : gpu_(gpu) {}

    // The planes' bytes: 4 a texel for the mirror, 8 a sample for the depth and mask plane
    // and 4 a sample for the multi-sampled mirror, over 1024·s × 512·s texels.
    static uint64_t estimateBytes(uint32_t scale, uint32_t msaa);

    // Settles this frame's options (with the defaults of a device that draws on the CPU) and
    // makes the planes again when the scale or the sample count changed; a size the device
    // refuses falls back to the old one, with a message.
    void updatePlanes(const RendererHost& source, const BackendSettings* settings, const D3D12PlaneTarget& target,
                      uint64_t adapterMemoryMb, bool cpuDevice);
    // Makes the planes for the options held, after the GPU has finished with the old ones.
    [[nodiscard]] bool createPlanes(std::string* error);
    // The largest of 8, 4 and 2 samples the device draws the mirror and a depth and mask
    // plane with (1 when none), asked once.
    uint32_t largestMsaa();

    const RendererOptions& options() const { return options_; }
    void setOptions(const RendererOptions& options) { options_ = options; }
    const std::string& message() const { return message_; }
    uint64_t estimate() const { return estimate_; }
    DXGI_FORMAT depthViewFormat() const { return depthViewFormat_; }
    DXGI_FORMAT depthShaderFormat() const { return depthShaderFormat_; }
    // Set when the planes were made again: the next frame is drawn whole. The caller clears it.
    bool rebuilt = false;
    // Releases what others keep at the planes' size, before the planes are made again.
    std::function<void()> releaseSized;
    // The scale left to the window, fitted to the frame time measured from a console
    // frame's taking to its present.
    ScaleFit scaleFit;
    // The settings left to the program that a device drawing on the CPU takes otherwise.
    SoftwareDefaults softwareDefaults;

    D3D12Texture vramMirror;
    D3D12Texture msaaMirror;
    D3D12Texture depthPlane;

private:
    void clearColour(D3D12Texture& target);

    D3D12Gpu& gpu_;
    RendererOptions options_;
    uint32_t largestMsaa_ = 0;
    uint64_t estimate_ = 0;
    std::string message_;
    TextureFilterWarning filterWarning_;
    DXGI_FORMAT depthViewFormat_ = DXGI_FORMAT_UNKNOWN;
    DXGI_FORMAT depthShaderFormat_ = DXGI_FORMAT_UNKNOWN;
};

} // namespace qv
