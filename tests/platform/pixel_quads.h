#pragma once
// The quads the executors' scene tests draw on an 8 × 8 target, in pixel coordinates, and
// the pictures they expect.

#include <array>
#include <cstdint>
#include <vector>

namespace qv::plat::gfx::test {

struct Corner {
    float x, y, z, u, v;
};

constexpr uint32_t rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}

// Two triangles, clockwise on the picture, of a rectangle of pixels.
inline std::array<Corner, 6> quad(float left, float top, float right, float bottom, float z)
{
    return {Corner{left, top, z, 0, 0},    Corner{right, top, z, 1, 0}, Corner{left, bottom, z, 0, 1},
            Corner{left, bottom, z, 0, 1}, Corner{right, top, z, 1, 0}, Corner{right, bottom, z, 1, 1}};
}

// The background, and the colour inside the rectangle.
inline std::vector<uint32_t> picture(uint32_t background, uint32_t inside, int left, int top, int right, int bottom)
{
    std::vector<uint32_t> out(64, background);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            out[y * 8 + x] = inside;
    return out;
}

} // namespace qv::plat::gfx::test
