#pragma once
// The order the tile set's rectangles are packed in.
#include <cstdint>

namespace qv {

// A rectangle of bytes (x0, y0, x1, y1) of a tile set's packing, with its index.
struct TileRect {
    uint8_t x0 = 0;
    uint8_t y0 = 0;
    uint8_t x1 = 0;
    uint8_t y1 = 0;
    uint32_t index = 0;
};

// The packing order: taller first, then wider, then the lower index.
inline bool tileRectBefore(const TileRect& a, const TileRect& b)
{
    const int heightA = a.y1 - a.y0, heightB = b.y1 - b.y0;
    if (heightA != heightB)
        return heightA > heightB;
    const int widthA = a.x1 - a.x0, widthB = b.x1 - b.x0;
    if (widthA != widthB)
        return widthA > widthB;
    return a.index < b.index;
}

} // namespace qv
