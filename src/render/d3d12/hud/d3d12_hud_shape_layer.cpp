#include "render/d3d12/hud/d3d12_hud_shape_layer.h"

#include "platform/log.h"
#include "render/d3d12/device/d3d12_device_door.h"

namespace qv {

uint32_t HudShapeLayer::lowered(uint32_t samples)
{
    return samples >= 8 ? 8 : samples >= 4 ? 4 : samples >= 2 ? 2 : 1;
}

bool HudShapeLayer::supports(uint32_t samples)
{
    ++queries_;
    D3D12_FEATURE_DATA_MULTISAMPLE_QUALITY_LEVELS data{DXGI_FORMAT_R8G8B8A8_UNORM, samples,
                                                       D3D12_MULTISAMPLE_QUALITY_LEVELS_FLAG_NONE, 0};
    return SUCCEEDED(
               gpu_.device()->CheckFeatureSupport(D3D12_FEATURE_MULTISAMPLE_QUALITY_LEVELS, &data, sizeof data)) &&
           data.NumQualityLevels > 0;
}

bool HudShapeLayer::ensureTargets(uint32_t width, uint32_t height, uint32_t samples)
{
    const uint32_t ask = lowered(samples);
    const bool sized = paint_.resource && width == width_ && height == height_;
    if (sized && ask == asked_)
        return true;
    uint32_t count = ask;
    while (count > 1 && !supports(count))
        count /= 2;
    if (sized && count == samples_) {
        asked_ = ask;
        return true;
    }
    if (!makeSampledTarget(gpu_, width, height, count, paint_) ||
        !makeSampledTarget(gpu_, width, height, count, light_)) {
        // Without the paint target the layer has no targets, and the next call tries again.
        paint_.reset();
        return false;
    }
    width_ = width;
    height_ = height;
    samples_ = count;
    asked_ = ask;
    logStatus("d3d12", "the HUD's paint and light planes made at %ux%u, %ux multisampled: %.1f MiB", width, height,
              count, double(2ull * width * height * 4 * count) / 1048576.0);
    return true;
}

} // namespace qv
