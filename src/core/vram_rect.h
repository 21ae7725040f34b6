#pragma once

#include <cstdint>

namespace qv {

// A rectangle of video memory in 16-bit values, as the title names the places of its
// pictures.
struct VramRect {
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t width = 0;
    uint16_t height = 0;

    bool operator==(const VramRect&) const = default;
};

} // namespace qv
