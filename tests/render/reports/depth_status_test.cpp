// The depth line, the depth step, the depth picture and the answers built on them.
#include "render/frame/depth_record.h"
#include "render/reports/depth_pictures.h"
#include "render/reports/depth_status.h"
#include "world/render_settings/renderer_options.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace qv {
namespace {

TEST(DepthStatusTest, TheLineForEachPlaneAndSwitch)
{
    RendererOptions on;
    on.depth = true;
    RendererOptions off;
    DepthRecord none;
    DepthRecord some{12, 3, 0.9f, "the ground's"};
    DepthRecord unsure{2, 0, 0.5f, "a guess"};
    const struct {
        const RendererOptions* options;
        DepthRecord resolves;
        DepthPlaneDescription plane;
        const char* line;
    } cases[] = {
        {&on,
         none,
         {true, true, 0, ""},
         "  depth: 32-bit float with the mask bit's stencil, reversed (d = 0.0625 / z, near 0.0625 units), no far "
         "plane, 1 sample; readable; resolved 0 times\n"},
        {&on,
         some,
         {false, false, 4, "made again"},
         "  depth: 24-bit fixed point with the mask bit's stencil, reversed (d = 0.0625 / z, near 0.0625 units), no "
         "far plane, 4 samples; not readable; resolved 12 times, 3 of them into a target of their own (a wide view), "
         "the camera known (the ground's) - made again\n"},
        {&off,
         unsure,
         {true, true, 1, ""},
         "  depth: 32-bit float with the mask bit's stencil, reversed (d = 0.0625 / z, near 0.0625 units), no far "
         "plane, 1 sample; off (modern.depth): the ordering table's order; resolved 2 times, the camera not known (a "
         "guess)\n"},
        {nullptr,
         none,
         {true, true, 1, ""},
         "  depth: 32-bit float with the mask bit's stencil, reversed (d = 0.0625 / z, near 0.0625 units), no far "
         "plane, 1 sample; off (modern.depth): the ordering table's order; resolved 0 times\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(depthStatus(c.options, c.resolves, c.plane), c.line);
}

TEST(DepthStatusTest, TheStepGrowsWithTheSquareOfTheDistance)
{
    const struct {
        double distance, step;
    } cases[] = {{1, 6.0e-8}, {100, 9.3e-6}, {1000, 1.2e-4}, {10000, 7.3e-4}};
    for (const auto& c : cases)
        EXPECT_NEAR(depthStepAt(c.distance), c.step, c.step * 0.05) << c.distance;
    for (double near : {0.0625, 0.01, 0.0, -3.0})
        EXPECT_EQ(depthStepAt(near), depthStepAt(0.0625)) << near;
    EXPECT_NEAR(depthStepAt(0.0625), 0.0625 / double(std::nextafter(1.0f, 0.0f)) - 0.0625, 1e-15);
}

TEST(DepthPicturesTest, NearWhiteFarGreyNothingBlack)
{
    // Two rows of three texels, with two spare floats at each row's end; 2^-30 and 2^-32 lie
    // past 10^7 units.
    const float far = std::ldexp(1.0f, -30);
    const float farther = std::ldexp(1.0f, -32);
    const float rows[2][5] = {{1.0f, 0.0625f, 0.0f, 9, 9}, {far, farther, -1.0f, 9, 9}};
    const DepthImage image = depthImage(rows, sizeof rows[0], 3, 2);
    EXPECT_EQ(image.pixels,
              (std::vector<uint32_t>{0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0xFF191919, 0xFF191919, 0xFF000000}));
    EXPECT_EQ(image.count, 4u);
    EXPECT_DOUBLE_EQ(image.nearest, 0.0625);
    EXPECT_DOUBLE_EQ(image.farthest, 268435456.0);

    char step[32];
    std::snprintf(step, sizeof step, "%.3g", depthStepAt(268435456.0));
    EXPECT_EQ(depthDumpReport(image, "d.png", true, 3, 2, 0.5),
              std::string("wrote d.png (3x2, the rectangle last drawn); 4 pixels hold a depth, view z "
                          "0.062..268435456.0 units (0.0 m..134217.73 km); the buffer tells surfaces apart to ") +
                  step + " units at the far end\n");
    EXPECT_EQ(depthDumpReport(image, "d.png", true, 3, 2, 0.0).find(" m.."), std::string::npos);
    const DepthImage empty = depthImage(&rows[0][2], sizeof rows[0], 1, 1);
    EXPECT_EQ(depthDumpReport(empty, "d.bmp", false, 1, 1, 0.0), "cannot write d.bmp (1x1); no pixel holds a depth\n");
}

TEST(DepthPicturesTest, TheDepthAtAPoint)
{
    DepthCamera camera;
    EXPECT_EQ(depthAtPointReport(10, 20, 30, 40, 0.0f, camera),
              "depth at 10.0,20.0 (target 30,40): nothing drawn (0)\n");
    EXPECT_EQ(depthAtPointReport(1023.9f, 511.9f, 1023, 511, 1.0f, camera),
              "depth at 1023.9,511.9 (target 1023,511): 1; view z 0.062 units (metres per unit not known); the "
              "projection not known, so the distance along the view axis only: 0.062 units\n  (no world position: "
              "the frame's camera is not known)\n  the buffer tells surfaces apart to 3.73e-09 units here\n");

    camera.focal = 100.0;
    camera.centreX = 0.5;
    camera.centreY = 0.5;
    camera.metresPerUnit = 2.0;
    camera.known = 1.0f;
    camera.position[1] = -10.0;
    // Target texel (3, 4) is 3 and 4 pixels from the centre: at view z 1 that is 0.03 and 0.04.
    EXPECT_EQ(depthAtPointReport(5, 6, 3, 4, 0.0625f, camera),
              "depth at 5.0,6.0 (target 3,4): 0.0625; view z 1.000 units; distance 1.001 units = 2.00 m\n  world 0.03 "
              "-9.96 1.00 units, altitude 19.92 m\n  the buffer tells surfaces apart to 5.96e-08 units here\n");
}

} // namespace
} // namespace qv
