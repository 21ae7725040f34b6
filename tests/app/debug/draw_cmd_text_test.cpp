#include "app/debug/draw_cmd_text.h"

#include "console/draw_cmd.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

DrawCmd command(uint8_t kind, uint32_t number)
{
    DrawCmd cmd;
    cmd.kind = kind;
    cmd.sequence = number;
    cmd.areaX2 = 319;
    cmd.areaY2 = 239;
    for (int i = 0; i < 4; ++i) {
        cmd.vertices[i] = {10 * i, 20 + i, uint8_t(0x10 * i), uint8_t(0x80 + i), 0xFF, uint16_t(i), uint16_t(200 + i)};
    }
    return cmd;
}

TEST(DrawCmdTextTest, EachKindHasItsLineAndTheDrawingStateFollows)
{
    const struct {
        const char* name;
        DrawCmd cmd;
        const char* line;
    } cases[] = {
        {"fill",
         [] {
             DrawCmd c = command(DrawCmd::fill, 3);
             c.vertices[0] = {16, 32, 0x10, 0x20, 0x30};
             c.width = 64;
             c.height = 48;
             return c;
         }(),
         "     3 fill    16,32    64x48   rgb 102030  mask -  clip 0,0..319,239\n"},
        {"image from RAM",
         [] {
             DrawCmd c = command(DrawCmd::vramWrite, 12);
             c.vertices[0] = {640, 0};
             c.width = 256;
             c.height = 1;
             c.sourceAddress = 0x001F2A40;
             return c;
         }(),
         "    12 image  640,0    256x1    (an upload or copy, as it landed)  mask -  clip 0,0..319,239  src "
         "801F2A40\n"},
        {"raw rect under the mask and a window",
         [] {
             DrawCmd c = command(DrawCmd::rectangle, 7);
             c.width = 16;
             c.height = 8;
             c.depth = 2;
             c.blend = 1;
             c.raw = 1;
             c.pageX = 512;
             c.pageY = 256;
             c.clutX = 0;
             c.clutY = 480;
             c.maskSet = 1;
             c.maskCheck = 1;
             c.textureWindow = 0x21;
             return c;
         }(),
         "     7 rect     0,20    16x8    uv   0,200  page 512,256  clut 0,480  fmt 2  rgb 0080FF  blend 1 raw  "
         "mask set+check  clip 0,0..319,239  win\n"},
        {"gouraud line",
         [] {
             DrawCmd c = command(DrawCmd::line, 1000);
             c.shaded = 1;
             return c;
         }(),
         "  1000 line     0,20     10,21    rgb 0080FF/1081FF  gouraud blend 0  mask -  clip 0,0..319,239\n"},
        {"quad",
         [] {
             DrawCmd c = command(DrawCmd::quad, 0);
             c.depth = 1;
             c.blend = 3;
             c.clutX = 16;
             c.clutY = 500;
             return c;
         }(),
         "     0 quad    0,20     10,21     20,22     30,23    uv   0,200   1,201   2,202   3,203  fmt 1 page 0,0 "
         "clut 16,500  rgb 0080FF/1081FF/2082FF/3083FF  flat blend 3  mask -  clip 0,0..319,239\n"},
        {"triangle left of the screen, kind 0",
         [] {
             DrawCmd c = command(DrawCmd::triangle, 5);
             c.vertices[0].x = -12;
             c.areaX1 = -4;
             return c;
         }(),
         "     5 tri   -12,20     10,21     20,22    uv   0,200   1,201   2,202  fmt 0 page 0,0 clut 0,0  rgb "
         "0080FF/1081FF/2082FF  flat blend 0  mask -  clip -4,0..319,239\n"},
        {"a kind past the last is a triangle", [] { return command(9, 6); }(),
         "     6 tri     0,20     10,21     20,22    uv   0,200   1,201   2,202  fmt 0 page 0,0 clut 0,0  rgb "
         "0080FF/1081FF/2082FF  flat blend 0  mask -  clip 0,0..319,239\n"},
    };
    for (const auto& c : cases) {
        std::string out = "before\n";
        describeDrawCmd(out, c.cmd);
        EXPECT_EQ(out, std::string("before\n") + c.line) << c.name;
    }
}

} // namespace
} // namespace qv::test
