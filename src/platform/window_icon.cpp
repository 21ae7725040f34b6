#include "platform/window_icon.h"

#include <cmath>

namespace qv::plat {

namespace {

constexpr int32_t side = 32;
constexpr uint32_t transparent = 0x00000000;
constexpr uint32_t disc = 0xFF1A2440;
constexpr uint32_t gold = 0xFFF0C040;

} // namespace

Surface windowIcon()
{
    Surface icon(side, side);
    const float centre = float(side) / 2.0f;
    for (int32_t y = 0; y < side; ++y) {
        uint32_t* row = icon.row(y);
        for (int32_t x = 0; x < side; ++x) {
            const float dx = float(x) + 0.5f - centre;
            const float dy = float(y) + 0.5f - centre;
            const float radius = std::sqrt(dx * dx + dy * dy);
            const bool ring = radius > 7.0f && radius < 11.0f;
            // The tail leaves the ring towards the lower right.
            const bool tail = dx > 4.0f && dy > 4.0f && std::fabs(dx - dy) < 2.0f && radius < 14.5f;
            row[x] = ring || tail ? gold : radius < 15.5f ? disc : transparent;
        }
    }
    return icon;
}

} // namespace qv::plat
