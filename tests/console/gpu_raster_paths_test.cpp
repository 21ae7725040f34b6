#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "console/gpu.h"
#include "gpu_stream.h"

// Triangles are written eight pixels at a time, rectangles one at a time: a quad whose
// texture coordinates follow the screen's one for one must leave exactly what the
// rectangle of the same texture, colour and modes leaves, under every blending mode,
// mask setting and texture depth.
namespace {

using qv::test::at;
using qv::test::sendGp0;

constexpr int left = 50; // the 64-pixel tile boundary at 64 falls inside
constexpr int top = 10;
constexpr int width = 41;
constexpr int height = 5;
constexpr uint32_t clutY = 480;

struct Depth {
    const char* name;
    uint32_t bits; // texture page bits 7-8
};
constexpr Depth depths[] = {{"4-bit", 0}, {"8-bit", 1}, {"15-bit", 2}};

struct Blending {
    const char* name;
    bool semi;
    uint32_t mode; // texture page bits 5-6
};
constexpr Blending blendings[] = {
    {"opaque", false, 0}, {"B/2+F/2", true, 0}, {"B+F", true, 1}, {"B-F", true, 2}, {"B+F/4", true, 3},
};

struct Colour {
    const char* name;
    uint32_t rgb;
};
constexpr Colour colours[] = {{"neutral", 0x808080}, {"mixed", 0xFFC040}, {"dark", 0x081018}};

uint16_t texelAt(uint32_t i)
{
    // Every seventh transparent, every fifth with the mask bit, one black with it.
    if (i % 7 == 3)
        return 0;
    if (i == 11)
        return 0x8000;
    const uint16_t colour = uint16_t((i * 0x1357 + 0x0421) & 0x7FFF);
    return uint16_t((i % 5 == 1 ? 0x8000 : 0) | (colour ? colour : 1));
}

uint16_t backdropAt(int x, int y)
{
    const uint32_t i = uint32_t(y * 97 + x * 13);
    return uint16_t((i * 0x2F1B) & 0x7FFF) | ((x + y) % 6 == 0 ? 0x8000 : 0);
}

// A unit with the palette, the textures of every depth and the backdrop laid out.
std::unique_ptr<qv::Gpu> preparedUnit(bool recording)
{
    auto gpu = std::make_unique<qv::Gpu>();
    for (uint32_t i = 0; i < 256; ++i)
        gpu->vram.at(i, clutY) = texelAt(i + 1);
    for (uint32_t y = 0; y < 256; ++y)
        for (uint32_t x = 0; x < 64; ++x)
            gpu->vram.at(512 + x, y) = uint16_t(texelAt(x * 3 + y * 5) ^ (x * 0x0101));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            gpu->vram.at(left + x, top + y) = backdropAt(x, y);
    gpu->setPacketRecording(recording);
    return gpu;
}

struct Drawn {
    std::string pixels;
    std::string provenance;
    qv::GpuCounts counts;
};

Drawn result(const qv::Gpu& gpu)
{
    Drawn drawn;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint16_t pixel = gpu.vram.at(left + x, top + y);
            drawn.pixels += std::to_string(pixel) + (x + 1 < width ? " " : "\n");
            drawn.provenance += gpu.provenance(uint32_t(left + x), uint32_t(top + y)) != 0 ? '#' : '.';
        }
    drawn.counts = gpu.counts;
    return drawn;
}

void expectSame(const Drawn& quad, const Drawn& rectangle)
{
    EXPECT_EQ(quad.pixels, rectangle.pixels);
    EXPECT_EQ(quad.provenance, rectangle.provenance);
    EXPECT_EQ(quad.counts.pixelsPlotted, rectangle.counts.pixelsPlotted);
    EXPECT_EQ(quad.counts.blackPixels, rectangle.counts.blackPixels);
    EXPECT_EQ(quad.counts.maskRefused, rectangle.counts.maskRefused);
    for (int tile = 0; tile < 256; ++tile)
        EXPECT_EQ(quad.counts.tiles[tile], rectangle.counts.tiles[tile]) << "tile " << tile;
}

TEST(GpuRasterPathTest, TexturedQuadsWriteWhatRectanglesWrite)
{
    for (bool recording : {false, true})
        for (const Depth& depth : depths)
            for (const Blending& blending : blendings)
                for (bool raw : {false, true})
                    for (bool shaded : {false, true})
                        for (uint32_t mask = 0; mask < 4; ++mask)
                            for (const Colour& colour : colours) {
                                SCOPED_TRACE(std::string(depth.name) + " " + blending.name + (raw ? " raw" : "") +
                                             (shaded ? " shaded" : "") + " mask " + std::to_string(mask) + " " +
                                             colour.name + (recording ? " recording" : ""));
                                const uint32_t page = 8 | blending.mode << 5 | depth.bits << 7;
                                const uint32_t clut = uint32_t(clutY << 6) << 16;
                                const uint32_t flags = (blending.semi ? 0x02000000 : 0) | (raw ? 0x01000000 : 0);

                                auto quadUnit = preparedUnit(recording);
                                sendGp0(*quadUnit, {0xE6000000 | mask});
                                const uint32_t c = colour.rgb;
                                const uint32_t uv1 = page << 16 | uint32_t(width);
                                const uint32_t uv2 = uint32_t(height) << 8;
                                const uint32_t uv3 = uint32_t(height) << 8 | uint32_t(width);
                                if (shaded)
                                    sendGp0(*quadUnit,
                                            {0x3C000000 | flags | c, at(left, top), clut, c, at(left + width, top), uv1,
                                             c, at(left, top + height), uv2, c, at(left + width, top + height), uv3});
                                else
                                    sendGp0(*quadUnit,
                                            {0x2C000000 | flags | c, at(left, top), clut, at(left + width, top), uv1,
                                             at(left, top + height), uv2, at(left + width, top + height), uv3});

                                auto rectangleUnit = preparedUnit(recording);
                                sendGp0(*rectangleUnit,
                                        {0xE6000000 | mask, 0xE1000000 | page, 0x64000000 | flags | c, at(left, top),
                                         clut, uint32_t(height) << 16 | uint32_t(width)});
                                expectSame(result(*quadUnit), result(*rectangleUnit));
                            }
}

TEST(GpuRasterPathTest, PlainQuadsWriteWhatRectanglesWrite)
{
    for (bool recording : {false, true})
        for (const Blending& blending : blendings)
            for (bool shaded : {false, true})
                for (uint32_t mask = 0; mask < 4; ++mask)
                    for (const Colour& colour : colours) {
                        SCOPED_TRACE(std::string(blending.name) + (shaded ? " shaded" : "") + " mask " +
                                     std::to_string(mask) + " " + colour.name + (recording ? " recording" : ""));
                        const uint32_t c = colour.rgb;
                        const uint32_t semi = blending.semi ? 0x02000000 : 0;
                        auto quadUnit = preparedUnit(recording);
                        sendGp0(*quadUnit, {0xE6000000 | mask, 0xE1000000 | blending.mode << 5});
                        if (shaded)
                            sendGp0(*quadUnit, {0x38000000 | semi | c, at(left, top), c, at(left + width, top), c,
                                                at(left, top + height), c, at(left + width, top + height)});
                        else
                            sendGp0(*quadUnit, {0x28000000 | semi | c, at(left, top), at(left + width, top),
                                                at(left, top + height), at(left + width, top + height)});

                        auto rectangleUnit = preparedUnit(recording);
                        sendGp0(*rectangleUnit,
                                {0xE6000000 | mask, 0xE1000000 | blending.mode << 5, 0x60000000 | semi | c,
                                 at(left, top), uint32_t(height) << 16 | uint32_t(width)});
                        expectSame(result(*quadUnit), result(*rectangleUnit));
                    }
}

} // namespace
