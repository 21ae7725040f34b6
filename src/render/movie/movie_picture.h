#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

namespace qv {

struct MoviePack;

// One decoded film picture, shared between the decoder's run and whoever draws it. The
// planes are the decoder's own memory, kept alive by `owner`.
struct MoviePicture {
    int32_t pack = -1;
    uint32_t frame = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t chromaWidth = 0;
    uint32_t chromaHeight = 0;
    int32_t depth = 10;
    const void* planes[3] = {nullptr, nullptr, nullptr};
    ptrdiff_t strides[3] = {0, 0, 0}; // luma, then both chroma planes
    const void* source = nullptr;
    std::shared_ptr<const void> owner;
    // Where the picture is shown in video memory; its own size counts only when ownSize
    // is set.
    int32_t displayX = 0;
    int32_t displayY = 0;
    int32_t displayWidth = 0;
    int32_t displayHeight = 0;
    bool ownSize = false;
    bool colour24 = false;
};

// Turns a picture's Y', Cb and Cr samples, as fractions of their largest value, into red,
// green and blue: each row is factor x Y' + factor x Cb + factor x Cr + constant.
struct YuvMatrix {
    float rows[12] = {};
    float lumaWidth = 0.0f;
    float lumaHeight = 0.0f;
    const void* texture = nullptr;
};

YuvMatrix movieColourMatrix(const MoviePack& pack, const MoviePicture& picture);

// One plane of the picture (0 Y', 1 Cb, 2 Cr; `width` x `height` samples) at (u, v), fractions
// of the plane's size: bilinear between the samples' centres, which lie at half-integers, the
// edges clamped; a sample as a fraction of its largest value (65535 for pictures deeper than 8
// bits, else 255), 0 from an empty plane.
double samplePicturePlane(const MoviePicture& picture, int plane, uint32_t width, uint32_t height, double u, double v);

} // namespace qv
