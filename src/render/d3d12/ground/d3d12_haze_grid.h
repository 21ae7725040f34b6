#pragma once
// The haze grid: the air's in-scattered light and transmittance between the eye and the
// ground, 160 by 100 view directions over the widened frustum by 32 distances, filled once a
// console frame so that the ground's colour passes read the air in two lookups.

#include "render/d3d12/device/d3d12_device_door.h"

#include <cstdint>
#include <string>

namespace qv {

struct D3D12HazeGrid {
    static constexpr uint32_t kWidth = 160;
    static constexpr uint32_t kHeight = 100;
    static constexpr uint32_t kSlices = 32;
    D3D12Texture light;         // uHazeL: light (rgb) and 1
    D3D12Texture transmittance; // uHazeT: transmittance (rgb) and the elevation in degrees
    uint64_t serial = 0;        // the frame serial last handled
    bool handled = false;       // a serial was handled
    bool filled = false;        // filled for that serial
    bool refused = false;       // the device refused the textures; not asked again
    uint64_t fills = 0;
    uint64_t failures = 0; // dispatches the draw state would not take
    std::string reason;
};

} // namespace qv
