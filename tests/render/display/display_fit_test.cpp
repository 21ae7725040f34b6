// Where the console's display lands in a window.
#include "render/display/display_fit.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(DisplayFitTest, FitsFourByThreeOrTheDisplaysOwnAspect)
{
    struct Case {
        const char* name;
        int32_t window[2];
        int32_t source[2];
        DisplayFit::Rect rect;
        int32_t sourceSize[2];
        float scale[2];
    };
    const Case cases[] = {
        {"4:3 display in a wide window", {1920, 1080}, {320, 240}, {240, 0, 1440, 1080}, {320, 240}, {4.5f, 4.5f}},
        {"no size stands for 320 by 240", {1920, 1080}, {0, 0}, {240, 0, 1440, 1080}, {320, 240}, {4.5f, 4.5f}},
        {"one side unknown stays 4:3", {1920, 1080}, {368, 0}, {240, 0, 1440, 1080}, {368, 240}, {1440.0f / 368, 4.5f}},
        {"a wider display keeps its aspect", {1920, 1080}, {368, 240}, {132, 0, 1656, 1080}, {368, 240}, {4.5f, 4.5f}},
        {"a tall window letterboxes", {800, 1000}, {320, 240}, {0, 200, 800, 600}, {320, 240}, {2.5f, 2.5f}},
        {"an interlaced display in a tall window",
         {640, 1000},
         {640, 480},
         {0, 260, 640, 480},
         {640, 480},
         {1.0f, 1.0f}},
        {"a 256 wide display", {1024, 768}, {256, 240}, {102, 0, 819, 768}, {256, 240}, {819.0f / 256, 3.2f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DisplayFit fit = fitDisplay(c.window[0], c.window[1], c.source[0], c.source[1]);
        EXPECT_EQ(fit.windowWidth, c.window[0]);
        EXPECT_EQ(fit.windowHeight, c.window[1]);
        EXPECT_EQ(fit.fit, c.rect);
        EXPECT_EQ(fit.whole, c.rect);
        EXPECT_EQ(fit.sourceWidth, c.sourceSize[0]);
        EXPECT_EQ(fit.sourceHeight, c.sourceSize[1]);
        EXPECT_FLOAT_EQ(fit.scaleX, c.scale[0]);
        EXPECT_FLOAT_EQ(fit.scaleY, c.scale[1]);
    }
}

} // namespace
} // namespace qv
