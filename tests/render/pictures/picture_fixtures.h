#pragma once

// Generated pictures for the picture tests, and their PNG files' bytes.

#include "formats/png_writer.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace qv::test {

inline std::vector<uint8_t> noisePixels(uint32_t width, uint32_t height, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> px(size_t(width) * height * 4);
    for (uint8_t& b : px)
        b = uint8_t(rng());
    return px;
}

// A normal map of a bumpy surface: the normals lean by a sine of the position.
inline std::vector<uint8_t> bumpyNormals(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> px(size_t(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const double nx = 0.7 * std::sin(x * 1.9), ny = 0.7 * std::cos(y * 2.3);
            const double nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
            uint8_t* t = px.data() + (size_t(y) * width + x) * 4;
            t[0] = uint8_t(std::lround((nx + 1) * 127.5));
            t[1] = uint8_t(std::lround((ny + 1) * 127.5));
            t[2] = uint8_t(std::lround((nz + 1) * 127.5));
            t[3] = 255;
        }
    return px;
}

// The bytes of an RGBA PNG of the pixels, made by our writer.
inline std::vector<uint8_t> pngBytes(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height)
{
    std::string bytes;
    if (!encodePng(rgba.data(), width, height, 4, true, bytes))
        return {};
    return {bytes.begin(), bytes.end()};
}

} // namespace qv::test
