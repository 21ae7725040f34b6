#pragma once
// Source rectangles of a picture placed in a destination by a scale.
#include <cmath>
#include <cstdint>

namespace qv {

// A source rectangle mapped to the destination, keeping its source corners.
struct MappedRect {
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;
    int64_t x = 0;
    int64_t y = 0;
    int64_t width = 0;
    int64_t height = 0;
};

struct RectMapping {
    int32_t sourceX = 0;
    int32_t sourceY = 0;
    double scaleX = 1;
    double scaleY = 1;
    int64_t originX = 0;
    int64_t originY = 0;

    MappedRect mapRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const
    {
        return {x0,
                y0,
                x1,
                y1,
                originX + std::lround((x0 - sourceX) * scaleX),
                originY + std::lround((y0 - sourceY) * scaleY),
                std::lround((x1 - x0) * scaleX),
                std::lround((y1 - y0) * scaleY)};
    }
};

} // namespace qv
