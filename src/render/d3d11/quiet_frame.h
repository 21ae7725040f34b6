#pragma once

// Whether a built console frame draws nothing into the area on display: such a frame is
// presented first and drawn after its present.

#include <array>
#include <cstdint>

namespace qv {

class Gpu;

// Rectangles are x0, y0, x1, y1 in video memory, x1 and y1 exclusive. `display` is the
// displayed rectangle, `world` the rectangle the built frame draws its world into.
bool isQuietFrame(const Gpu* gpu, const std::array<int32_t, 4>& display, const std::array<int32_t, 4>& world);

} // namespace qv
