#include "world/render_settings/renderer_options.h"

#include "core/scene_parts.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// The console's 1024x512 video memory in pixels.
constexpr uint64_t videoMemoryPixels = 1024 * 512;

uint64_t roundedProduct(float scale, double size)
{
    return uint64_t(std::llround(double(scale) * size));
}

} // namespace

RendererOptions::RendererOptions() : skyParts(partMaskOfGroup(PartGroup::sky)) {}

bool RendererOptions::drawsPhysicalSky() const
{
    return skyMode == SkyMode::physical && skyShow == 0 && terrainShow == 0 && waterShow == 0;
}

bool RendererOptions::modernTerrainPicture() const
{
    return terrainMode == TerrainMode::modern && skyMode != SkyMode::physical && skyShow == 0 && terrainShow == 0 &&
           waterShow == 0;
}

bool RendererOptions::wideDrawable() const
{
    // "advanced", "atmosphere" and "physical" all read as the physical sky.
    const bool noDebugView = skyShow == 0 && terrainShow == 0 && waterShow == 0;
    return noDebugView && (skyMode == SkyMode::physical || terrainMode == TerrainMode::modern);
}

uint64_t RendererOptions::sceneTargetBytes() const
{
    const uint64_t scale = internalScale;
    const uint64_t samples = msaa;
    const uint64_t pixels = scale * scale * videoMemoryPixels;
    const bool noDebugView = skyShow == 0 && terrainShow == 0 && waterShow == 0;
    const bool widened = aspectWide && noDebugView && outputWidth != 0 && outputHeight != 0 &&
                         double(outputWidth) * 3.0 > double(outputHeight) * 4.0 * 1.0001;

    uint64_t bytes = ((samples <= 1 ? 8 : 12) * samples + 4) * pixels;

    const uint64_t skyTargets = skyMode == SkyMode::physical ? 9 : sunMode == SunMode::advanced ? 1 : 0;
    bytes += skyTargets * (samples <= 1 ? 1 : samples + 1) * pixels;

    if (depth)
        bytes += 4 * pixels;

    if (upscaler != Upscaler::none && skyMode == SkyMode::physical) {
        const uint64_t outputs = upscaler == Upscaler::dlss && depth ? 1 : std::max<uint64_t>(samples, 1);
        const uint64_t perPixel = 18 * outputs + 8;
        const uint64_t width = roundedProduct(renderScale, 1024.0 * double(scale));
        const uint64_t height = roundedProduct(renderScale, 512.0 * double(scale));
        bytes += outputs * pixels + width * height * perPixel;
        if (widened)
            bytes += roundedProduct(renderScale, outputWidth) * roundedProduct(renderScale, outputHeight) * perPixel;
    }

    if (widened && (skyMode == SkyMode::physical || terrainMode == TerrainMode::modern)) {
        const uint64_t physical = drawsPhysicalSky() ? 1 : 0;
        const uint64_t multisampled = samples > 1 ? samples * (8 * physical + 5) : 0;
        bytes += (16 * physical + 10 + multisampled + 8 * std::max<uint64_t>(samples, 1)) * uint64_t(outputWidth) *
                 uint64_t(outputHeight);
    }
    return bytes;
}

} // namespace qv
