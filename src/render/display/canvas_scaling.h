#pragma once

// Scaling the console's raster onto the canvas: per axis, each destination pixel takes one
// source pixel or, when enlarging with mixing on, a share of it and of the next, mixed in
// linear light.

#include <cstdint>
#include <vector>

namespace qv {

struct AxisTaps {
    std::vector<int32_t> index;   // the source pixel of each destination pixel
    std::vector<uint16_t> weight; // its share in 256ths; 256 = it alone
    uint32_t mixed = 0;           // destination pixels mixed from two

    // Builds the taps, unless they were last built for the same sizes and mixing.
    void build(uint32_t destination, uint32_t source, bool mixing);

private:
    uint32_t builtDestination = 0;
    uint32_t builtSource = 0;
    bool builtMixing = false;
};

struct CanvasRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// Where scaled pixels go: rows from the top, `pitch` pixels apart; every pixel written has
// the bits of `alpha` set.
struct CanvasTarget {
    uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;
    uint32_t alpha = 0;
};

// Two 0x00RRGGBB pixels mixed in linear light, w/256 of a; the top byte is a's.
uint32_t mixLinear(uint32_t a, uint32_t b, uint32_t w);

struct CanvasScaler {
    AxisTaps across;
    AxisTaps down;
    std::vector<uint32_t> rows; // the source rows scaled across

    // Scales the raster into rect of the target, clipped to it.
    void scaleRaster(const std::vector<uint32_t>& raster, uint32_t rasterWidth, int32_t rasterHeight,
                     const CanvasRect& rect, bool mixing, const CanvasTarget& target);
};

} // namespace qv
