#pragma once
// The quads the executors' scene tests draw on an 8 × 8 target, in pixel coordinates, the
// pictures they expect, and the texels of the formats they sample; and the programs of the
// stages between the vertex and pixel programs, with the pictures they draw.

#include "platform/gfx/format.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <tuple>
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

// Programs of the other drawing stages over corners in pixels. A geometry program makes of
// each point a triangle of legs 2.5 pixels right and down, which covers the point's pixel
// and the ones right of and below it, in the colour (u, v, 0, 1). A hull program passes a
// patch of four corners, cut in two along each side and inside it, and the domain program
// places each of its points between the corners, coloured (u², v², 0, 1) by where it lies in
// the patch: a pixel's colour is the square's, drawn through the patch's points.
inline constexpr const char* kStages = R"(
struct Corner {
    float3 pixel : POSITION;
    float2 uv : TEXCOORD0;
};
struct Pixel {
    float4 pos : SV_Position;
    float4 colour : COLOR0;
};
float4 place(float2 pixel)
{
    return float4(pixel.x / 4.0 - 1.0, 1.0 - pixel.y / 4.0, 0.5, 1.0);
}
Corner vsCorner(Corner c)
{
    return c;
}
[maxvertexcount(3)]
void gsTriangle(point Corner c[1], inout TriangleStream<Pixel> triangles)
{
    Pixel p;
    p.colour = float4(c[0].uv, 0, 1);
    p.pos = place(c[0].pixel.xy);
    triangles.Append(p);
    p.pos = place(c[0].pixel.xy + float2(2.5, 0));
    triangles.Append(p);
    p.pos = place(c[0].pixel.xy + float2(0, 2.5));
    triangles.Append(p);
}
struct Cuts {
    float edges[4] : SV_TessFactor;
    float inside[2] : SV_InsideTessFactor;
};
Cuts hsCuts(InputPatch<Corner, 4> corners)
{
    Cuts c;
    c.edges[0] = 2;
    c.edges[1] = 2;
    c.edges[2] = 2;
    c.edges[3] = 2;
    c.inside[0] = 2;
    c.inside[1] = 2;
    return c;
}
[domain("quad")]
[partitioning("integer")]
[outputtopology("triangle_cw")]
[outputcontrolpoints(4)]
[patchconstantfunc("hsCuts")]
Corner hsCorners(InputPatch<Corner, 4> corners, uint i : SV_OutputControlPointID)
{
    return corners[i];
}
[domain("quad")]
Pixel dsSquares(Cuts cuts, float2 at : SV_DomainLocation, const OutputPatch<Corner, 4> corners)
{
    const float3 top = lerp(corners[0].pixel, corners[1].pixel, at.x);
    const float3 bottom = lerp(corners[3].pixel, corners[2].pixel, at.x);
    Pixel p;
    p.pos = place(lerp(top, bottom, at.y).xy);
    p.colour = float4(at.x * at.x, at.y * at.y, 0, 1);
    return p;
}
float4 psColour(Pixel p) : SV_Target
{
    return p.colour;
}
)";

// Points at pixel (1, 1) in red and (4, 5) in green, and the picture the geometry program
// draws of them over black.
inline std::array<Corner, 2> stagePoints()
{
    return {Corner{1, 1, 0.5f, 1, 0}, Corner{4, 5, 0.5f, 0, 1}};
}

// The patch over the whole target, its corners clockwise from the top left.
inline std::array<Corner, 4> stagePatch()
{
    return {Corner{0, 0, 0.5f, 0, 0}, Corner{8, 0, 0.5f, 0, 0}, Corner{8, 8, 0.5f, 0, 0}, Corner{0, 8, 0.5f, 0, 0}};
}

// A channel of the patch's picture at pixel `i` across it: the square of where its centre
// lies (0 to 1), drawn through the points at 0, 1/2 and 1 (0, 1/4 and 1).
inline double patchChannel(int i)
{
    const double at = (i + 0.5) / 8.0;
    return at < 0.5 ? at / 2.0 : 0.25 + (at - 0.5) * 1.5;
}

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

// The rectangle of the picture in the colour.
inline void paint(std::vector<uint32_t>& pixels, uint32_t colour, int left, int top, int right, int bottom)
{
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            pixels[y * 8 + x] = colour;
}

// The background, and the colour inside the rectangle.
inline std::vector<uint32_t> picture(uint32_t background, uint32_t inside, int left, int top, int right, int bottom)
{
    std::vector<uint32_t> out(64, background);
    paint(out, inside, left, top, right, bottom);
    return out;
}

inline std::vector<uint32_t> stagePointsPicture()
{
    std::vector<uint32_t> out(64, rgba(0, 0, 0, 255));
    for (const auto& [x, y, colour] : {std::tuple{1, 1, rgba(255, 0, 0, 255)}, std::tuple{4, 5, rgba(0, 255, 0, 255)}})
        out[y * 8 + x] = out[y * 8 + x + 1] = out[(y + 1) * 8 + x] = colour;
    return out;
}

// Whether each pixel of the picture is the patch's within a step of 8 bits.
inline bool isPatchPicture(const std::vector<uint32_t>& pixels, std::string& wrong)
{
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const uint32_t got = pixels[y * 8 + x];
            const int r = int(got & 0xFF), g = int(got >> 8 & 0xFF);
            const int wantR = int(patchChannel(x) * 255.0 + 0.5), wantG = int(patchChannel(y) * 255.0 + 0.5);
            if (std::abs(r - wantR) > 1 || std::abs(g - wantG) > 1 || (got >> 16) != 0xFF00) {
                wrong = "pixel " + std::to_string(x) + ", " + std::to_string(y) + " is " + std::to_string(r) + ", " +
                        std::to_string(g) + " where " + std::to_string(wantR) + ", " + std::to_string(wantG) +
                        " was drawn";
                return false;
            }
        }
    return true;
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
