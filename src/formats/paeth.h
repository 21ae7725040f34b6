#pragma once
#include <cstdint>

namespace qv {

// The PNG Paeth predictor: the nearest of left, above and upper-left to
// left + above - upper-left, ties to left, then above.
inline uint8_t paethPredictor(int a, int b, int c)
{
    int p = a + b - c;
    int pa = p > a ? p - a : a - p;
    int pb = p > b ? p - b : b - p;
    int pc = p > c ? p - c : c - p;
    if (pa <= pb && pa <= pc)
        return static_cast<uint8_t>(a);
    if (pb <= pc)
        return static_cast<uint8_t>(b);
    return static_cast<uint8_t>(c);
}

} // namespace qv
