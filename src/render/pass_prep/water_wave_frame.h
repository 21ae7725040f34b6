#pragma once
// Which of the water's wave cascades a frame evolves: a cascade too fine for the frame's
// pixels keeps the fields of its last update, on both backends.

#include <array>
#include <cstdint>

namespace qv {

// The water's cascades of a frame: the size of a screen pixel on the water, two texels of
// each cascade, and which cascades the wave passes run (a cascade is frozen while a pixel
// covers two of its texels and modern.water_freeze is on).
struct WaterWaveFrame {
    float footprint = 0;
    std::array<float, 3> twoTexels{};
    std::array<bool, 3> active{true, true, true};
    uint32_t frozenCount = 0;
};

// From the metres per unit (0.2 when not positive), the internal scale, the camera's height
// (y down) and projection scale, the cascades' lengths, modern.water_detail and
// modern.water_freeze.
WaterWaveFrame waterWaveFrame(float units, uint32_t internalScale, float cameraY, float projectionScale,
                              const std::array<float, 3>& lengths, uint32_t cascades, float waterDetail, bool freeze);

} // namespace qv
