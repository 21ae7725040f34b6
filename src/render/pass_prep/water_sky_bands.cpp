#include "render/pass_prep/water_sky_bands.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qv {

static_assert(kWaterBandVector + 2 * kWaterSkyBands <= kModelWaterVectors, "the sky's bands fit in the water vectors");

uint32_t waterSkyBands(std::span<const WaterSkyLayer> layers, const std::array<uint8_t, 3>& skyColour, float eyeHeight,
                       ModelWaterBlock& water)
{
    constexpr double kDegrees = 180.0 / std::numbers::pi;
    for (size_t c = 0; c < 3; ++c)
        water[kWaterSkyVector][1 + c] = float(skyColour[c]) / 255.0f;
    uint32_t count = 0;
    float previous = 90.0f;
    for (const WaterSkyLayer& layer : layers) {
        if (count == kWaterSkyBands)
            break;
        const double rise = double(layer.altitude) - eyeHeight;
        double angle = 0.0;
        if (layer.scale > 0.0f)
            angle = std::atan2(rise, double(layer.scale)) * kDegrees;
        else if (layer.thickness > 0.0f)
            angle = std::abs(rise) >= layer.thickness ? (rise < 0.0 ? -90.0 : 90.0)
                                                      : std::asin(rise / layer.thickness) * kDegrees;
        else
            continue;
        previous = std::min(previous, float(angle));
        Float4& lower = water[kWaterBandVector + 2 * count];
        Float4& upper = water[kWaterBandVector + 2 * count + 1];
        const std::array<int32_t, 3>& top = layer.gradient ? layer.second : layer.first;
        for (size_t c = 0; c < 3; ++c) {
            lower[c] = float(std::clamp(layer.first[c], 0, 255)) / 255.0f;
            upper[c] = float(std::clamp(top[c], 0, 255)) / 255.0f;
        }
        lower[3] = previous;
        ++count;
    }
    water[kWaterBandVector + 1][3] = float(count);
    return count;
}

} // namespace qv
