#pragma once

// How console pixels land on a target whose pixels are not the console's: the internal-scale
// plane, a picture of the frame's own, the window's back buffer. Every conversion between
// console and target pixels goes through here, so snapping and clamping agree everywhere.

#include <cstdint>

namespace qv {

// A console x maps to target column (x - originX) * scaleX - offsetX, and y likewise.
struct DisplayMap {
    float originX = 0.0f;
    float originY = 0.0f;
    float width = 1024.0f;
    float height = 512.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    uint32_t targetWidth = 1024;
    uint32_t targetHeight = 512;
    float spanLeft = 0.0f; // the columns of a widened picture's display; none when right <= left
    float spanRight = 0.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;

    // No offsets, and the scaled size rounds to the target's size.
    bool exact() const;
    // The console x and y shown at target column and row 0.
    float sourceLeft() const;
    float sourceTop() const;
    // The console width and height the target shows.
    float sourceWidth() const;
    float sourceHeight() const;
    struct Viewport {
        float x = 0.0f;
        float y = 0.0f;
        float width = 0.0f;
        float height = 0.0f;
        float minDepth = 0.0f;
        float maxDepth = 1.0f;
        bool operator==(const Viewport&) const = default;
    };
    // The viewport a draw in console coordinates sets: the whole target for an exact map,
    // else the covered console area scaled and moved back by the offsets.
    Viewport viewport() const;
    // The map of the same picture moved by (dx, dy) console pixels in video memory.
    DisplayMap shifted(int32_t dx, int32_t dy) const;

    struct TargetRect {
        int32_t left = 0;
        int32_t top = 0;
        int32_t right = 0;
        int32_t bottom = 0;
        bool operator==(const TargetRect&) const = default;
        // The rectangle held inside a picture of the size.
        TargetRect within(uint32_t width, uint32_t height) const;
    };
    // A console rectangle (x1 and y1 exclusive) in target pixels: its top-left corner mapped
    // and its width and height scaled, each rounded to the nearest pixel (halves away from
    // zero); then snapped to the span's edges and clamped to the target.
    TargetRect toTargetRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const;
    TargetRect toTargetRectF(float x0, float y0, float x1, float y1) const;

    // The same console area on a target scaled by the factor (at least one pixel a side).
    DisplayMap scaled(double factor) const;
};

// The whole of video memory on a plane at a whole scale, with no offsets and no span.
DisplayMap videoMemoryMap(uint32_t scale);

// Carries a target pixel p of one picture to p * scale + offset in another. A scaleX of -1
// marks a single texel, whose target pixel is the offset.
struct PictureTransform {
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
};

// Where a draw's picture sits against the picture it samples: a shift in whole console
// pixels, or one texel of it.
struct PicturePlacement {
    int32_t dx = 0;
    int32_t dy = 0;
    bool singleTexel = false;
    int32_t px = 0;
    int32_t py = 0;
};

PictureTransform displayMapTransform(const PicturePlacement& placement, const DisplayMap& source,
                                     const DisplayMap& destination);

} // namespace qv
