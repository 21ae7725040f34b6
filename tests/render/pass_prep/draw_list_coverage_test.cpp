#include "render/pass_prep/draw_list_coverage.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

DrawCmd whole(DrawCmd cmd)
{
    cmd.areaX1 = 0;
    cmd.areaY1 = 0;
    cmd.areaX2 = 1023;
    cmd.areaY2 = 511;
    return cmd;
}

DrawCmd boxed(uint8_t kind, int32_t x, int32_t y, uint16_t w, uint16_t h)
{
    DrawCmd cmd;
    cmd.kind = kind;
    cmd.vertices[0].x = x;
    cmd.vertices[0].y = y;
    cmd.width = w;
    cmd.height = h;
    return whole(cmd);
}

DrawCmd corners(uint8_t kind, std::vector<std::array<int32_t, 2>> points)
{
    DrawCmd cmd;
    cmd.kind = kind;
    cmd.vertexCount = uint8_t(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        cmd.vertices[i].x = points[i][0];
        cmd.vertices[i].y = points[i][1];
    }
    return whole(cmd);
}

DrawCmd withArea(DrawCmd cmd, int16_t x1, int16_t y1, int16_t x2, int16_t y2)
{
    cmd.areaX1 = x1;
    cmd.areaY1 = y1;
    cmd.areaX2 = x2;
    cmd.areaY2 = y2;
    return cmd;
}

// The rectangle asked about is (100, 100) to (200, 200).
TEST(DrawListCoverageTest, FillsCountExactlyAndOtherDrawsTouch)
{
    const DrawCmd reaching = corners(DrawCmd::triangle, {{1025, 5}, {1000, 5}, {1000, 10}});
    DrawCmd line = corners(DrawCmd::line, {{150, 150}, {160, 160}});
    line.vertices[2].x = 5000; // past its vertex count: not read
    struct Case {
        const char* what;
        std::vector<DrawCmd> draws;
        bool touched;
        int64_t area;
    };
    const Case cases[] = {
        {"nothing drawn", {}, false, 0},
        {"a sprite over it", {boxed(DrawCmd::rectangle, 150, 150, 8, 8)}, true, 0},
        {"a fill on its corner", {boxed(DrawCmd::fill, 90, 90, 20, 20)}, false, 100},
        {"two fills",
         {boxed(DrawCmd::fill, 100, 100, 50, 50), boxed(DrawCmd::vramWrite, 150, 150, 100, 100)},
         false,
         5000},
        {"a fill elsewhere", {boxed(DrawCmd::fill, 300, 300, 20, 20)}, false, 0},
        {"a fill touching its edge", {boxed(DrawCmd::fill, 200, 100, 20, 20)}, false, 0},
        // Far from the rectangle, but reaching x = 1025 in a drawing area that lets it.
        {"a triangle past video memory", {withArea(reaching, 0, 0, 1100, 511)}, true, 0},
        {"the same triangle cut by its drawing area", {reaching}, false, 0},
        {"an upload past the right edge", {boxed(DrawCmd::vramWrite, 1020, 0, 10, 1)}, true, 0},
        {"a sprite cut away by its drawing area",
         {withArea(boxed(DrawCmd::rectangle, 150, 150, 8, 8), 300, 300, 400, 400)},
         false,
         0},
        {"a sprite cut by its drawing area to miss it",
         {withArea(boxed(DrawCmd::rectangle, 190, 150, 40, 8), 200, 0, 400, 400)},
         false,
         0},
        {"a line by its two vertices", {line}, true, 0},
        {"the scan ends at the first draw that touches",
         {boxed(DrawCmd::fill, 100, 100, 10, 10),
          corners(DrawCmd::quad, {{120, 120}, {130, 120}, {120, 130}, {130, 130}}),
          boxed(DrawCmd::fill, 150, 150, 10, 10)},
         true,
         100},
    };
    for (const Case& c : cases) {
        const DrawCoverage got = drawListCoverage(c.draws, 100, 100, 200, 200);
        EXPECT_EQ(got.touched, c.touched) << c.what;
        EXPECT_EQ(got.area, c.area) << c.what;
        EXPECT_EQ(got.drawn(), c.touched || c.area > 0) << c.what;
    }
}

} // namespace
} // namespace qv
