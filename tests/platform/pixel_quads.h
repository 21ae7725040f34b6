#pragma once
// The quads the executors' scene tests draw on an 8 × 8 target, in pixel coordinates, the
// pictures they expect, and the texels of the formats they sample.

#include "platform/gfx/format.h"

#include <array>
#include <cstdint>
#include <vector>

namespace qv::plat::gfx::test {

struct Corner {
    float x, y, z, u, v;
};

// A pixel program that writes two colours for a blend that takes the second: the quad's
// colour from b0, and (0.5, 0.25, 0, 0.5).
inline constexpr const char* kTwoColours = R"(
cbuffer Quad : register(b0) {
    float4 colour;
};
struct TwoColours {
    float4 added : SV_Target0;
    float4 kept : SV_Target1;
};
TwoColours psTwoColours(float4 pos : SV_Position)
{
    TwoColours o;
    o.added = colour;
    o.kept = float4(0.5, 0.25, 0.0, 0.5);
    return o;
}
)";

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

// One block of a format, repeated over an 8 × 8 texture, and the colour it samples as.
struct SampledFormat {
    const char* name;
    Format format;
    std::vector<uint8_t> texel;
    uint32_t expected;
};

inline std::vector<SampledFormat> sampledFormats()
{
    return {
        {"BGRA", DXGI_FORMAT_B8G8R8A8_UNORM, {0x10, 0x20, 0x30, 0xFF}, rgba(0x30, 0x20, 0x10, 0xFF)},
        {"B5G6R5 red", DXGI_FORMAT_B5G6R5_UNORM, {0x00, 0xF8}, rgba(255, 0, 0, 255)},
        {"B5G5R5A1 green", DXGI_FORMAT_B5G5R5A1_UNORM, {0xE0, 0x83}, rgba(0, 255, 0, 255)},
        {"R10G10B10A2 blue", DXGI_FORMAT_R10G10B10A2_UNORM, {0x00, 0x00, 0xF0, 0xFF}, rgba(0, 0, 255, 255)},
        {"BC1 red", DXGI_FORMAT_BC1_UNORM, {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0}, rgba(255, 0, 0, 255)},
        {"BC7 mode 6 white",
         DXGI_FORMAT_BC7_UNORM,
         {0xC0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
         rgba(255, 255, 255, 255)},
        {"sRGB grey", DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, {188, 188, 188, 255}, rgba(128, 128, 128, 255)},
    };
}

} // namespace qv::plat::gfx::test
