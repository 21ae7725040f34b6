// The silhouette hash of a rectangle of video memory: which pixels count as lit in each
// display mode, where the rows and columns wrap, and which rectangles hash to 0.
#include "render/frame/hash_vram_rect.h"

#include "console/vram.h"
#include "core/vram_rect.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace qv {
namespace {

// 64-bit FNV-1a over one byte per pixel, 1 for lit: the hash a lit shape must give.
uint64_t shapeHash(const std::vector<uint8_t>& lit)
{
    uint64_t hash = 0xCBF29CE484222325ull;
    for (uint8_t value : lit)
        hash = (hash ^ value) * 0x100000001B3ull;
    return hash;
}

struct Display {
    uint32_t x = 0, y = 0, width = 320, height = 240;
    bool colour24 = false;
};

TEST(HashVramRectTest, LitPixelsEdgesAndWraps)
{
    struct Case {
        const char* name;
        std::function<void(Vram&)> draw;
        Display display;
        VramRect rect;
        std::vector<uint8_t> lit; // row by row; empty when the hash is 0
    };
    const Case cases[] = {
        {"all black", [](Vram&) {}, {}, {0, 0, 4, 4}, {}},
        {"only the mask bit set counts as black",
         [](Vram& v) {
             for (uint32_t x = 0; x < 4; ++x)
                 v.at(x, 0) = 0x8000;
         },
         {},
         {0, 0, 4, 1},
         {}},
        {"a shape relative to the display",
         [](Vram& v) {
             v.at(101, 50) = 0x001F;
             v.at(102, 51) = 0x7C00;
             v.at(100, 51) = 0x0001;
         },
         {98, 49, 320, 240},
         {2, 1, 3, 2},
         {0, 1, 0, 1, 0, 1}},
        {"empty width", [](Vram& v) { v.at(0, 0) = 1; }, {}, {0, 0, 0, 1}, {}},
        {"empty height", [](Vram& v) { v.at(0, 0) = 1; }, {}, {0, 0, 1, 0}, {}},
        {"past the right edge", [](Vram& v) { v.at(300, 0) = 1; }, {0, 0, 304, 240}, {300, 0, 5, 1}, {}},
        {"up to the right edge", [](Vram& v) { v.at(300, 0) = 1; }, {0, 0, 304, 240}, {300, 0, 4, 1}, {1, 0, 0, 0}},
        {"past the bottom edge", [](Vram& v) { v.at(0, 239) = 1; }, {}, {0, 239, 1, 2}, {}},
        {"columns wrap at 1024",
         [](Vram& v) {
             v.at(1023, 0) = 1;
             v.at(1, 0) = 1;
         },
         {1022, 0, 320, 240},
         {0, 0, 4, 1},
         {0, 1, 0, 1}},
        {"rows wrap at 512",
         [](Vram& v) {
             v.at(0, 511) = 1;
             v.at(0, 1) = 1;
         },
         {0, 510, 320, 240},
         {0, 1, 1, 3},
         {1, 0, 1}},
        // 24-bit: the display starts at byte 20; pixel 0 of the rectangle (x 1) holds bytes
        // 23 to 25, pixel 1 bytes 26 to 28, pixel 2 bytes 29 to 31.
        {"24-bit pixels take three bytes each",
         [](Vram& v) {
             v.at(11, 0) = 0x00FF; // byte 22: the display's pixel 0, outside the rectangle
             v.at(12, 0) = 0x0100; // byte 25: pixel 0's last byte
             v.at(14, 0) = 0x0001; // byte 28: pixel 1's last byte
         },
         {10, 0, 320, 240, true},
         {1, 0, 3, 1},
         {1, 1, 0}},
        {"24-bit byte on the high half of a word",
         [](Vram& v) { v.at(11, 0) = 0x0100; }, // byte 23: pixel 0's first byte
         {10, 0, 320, 240, true},
         {1, 0, 2, 1},
         {1, 0}},
        {"24-bit columns wrap at word 1024",
         [](Vram& v) { v.at(0, 0) = 0x0100; }, // byte 2049: pixel 1 takes bytes 2047 to 2049
         {1022, 0, 320, 240, true},
         {0, 0, 2, 1},
         {0, 1}},
        {"24-bit all black", [](Vram& v) { v.at(11, 0) = 0x00FF; }, {10, 0, 320, 240, true}, {1, 0, 3, 1}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vram vram;
        c.draw(vram);
        const Display& d = c.display;
        const uint64_t expected = c.lit.empty() ? 0 : shapeHash(c.lit);
        EXPECT_EQ(hashVramRect(&vram, d.x, d.y, d.width, d.height, d.colour24, c.rect), expected);
    }
}

TEST(HashVramRectTest, NoMemoryHashesToZero)
{
    EXPECT_EQ(hashVramRect(nullptr, 0, 0, 320, 240, false, {0, 0, 4, 4}), 0u);
}

TEST(HashVramRectTest, TheSameShapeInOtherColoursHashesTheSame)
{
    Vram vram;
    // A ring of 3 x 3 at the top left, and the same ring in other colours 16 columns on.
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 3; ++x)
            if (x != 1 || y != 1) {
                vram.at(x, y) = 0x7FFF;
                vram.at(16 + x, y) = uint16_t(0x8001 + x * 0x20 + y * 0x400);
            }
    const uint64_t first = hashVramRect(&vram, 0, 0, 320, 240, false, {0, 0, 3, 3});
    EXPECT_NE(first, 0u);
    EXPECT_EQ(hashVramRect(&vram, 0, 0, 320, 240, false, {16, 0, 3, 3}), first);
    // Another shape of the same size does not.
    vram.at(17, 1) = 1;
    EXPECT_NE(hashVramRect(&vram, 0, 0, 320, 240, false, {16, 0, 3, 3}), first);
}

} // namespace
} // namespace qv
