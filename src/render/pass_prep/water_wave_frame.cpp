#include "render/pass_prep/water_wave_frame.h"

#include <algorithm>

namespace qv {

WaterWaveFrame waterWaveFrame(float units, uint32_t internalScale, float cameraY, float projectionScale,
                              const std::array<float, 3>& lengths, uint32_t cascades, float waterDetail, bool freeze)
{
    WaterWaveFrame out;
    const float u = units > 0.0f ? units : 0.2f;
    const float n = float(std::max(internalScale, 1u));
    out.footprint = std::max(std::max(-cameraY, 1.0f) * u / std::max(n * projectionScale, 1.0f), 0.0001f);
    for (uint32_t i = 0; i < std::min<uint32_t>(cascades, 3); ++i) {
        out.twoTexels[i] = 2.0f * lengths[i] / std::max(waterDetail, 2.0f);
        out.active[i] = !(freeze && lengths[i] > 0.0f && out.footprint >= out.twoTexels[i]);
    }
    for (bool active : out.active)
        out.frozenCount += active ? 0 : 1;
    return out;
}

} // namespace qv
