#pragma once
// A sample of a one-channel picture of 8 or 16 bits a sample.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qv {

struct OneChannelPicture {
    const uint8_t* base = nullptr;
    size_t rowPitch = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bits = 8; // 8 or 16

    // The sample at (x, y), each clamped to the picture, as 0..1; 0 for an empty picture.
    double samplePicture(int64_t x, int64_t y) const
    {
        if (base == nullptr || width == 0 || height == 0)
            return 0;
        const auto column = size_t(std::clamp<int64_t>(x, 0, int64_t(width) - 1));
        const auto row = size_t(std::clamp<int64_t>(y, 0, int64_t(height) - 1));
        const uint8_t* at = base + row * rowPitch;
        if (bits == 16) {
            uint16_t sample = 0;
            std::memcpy(&sample, at + column * 2, 2);
            return double(sample) / 65535.0;
        }
        return double(at[column]) / 255.0;
    }
};

} // namespace qv
