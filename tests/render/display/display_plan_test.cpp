// The display plan: what a refresh shows and where it lands in the target.
#include "render/display/display_plan.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(DisplayPlanTest, PlacesTheDisplayInTheWindow)
{
    using Rect = DisplayFit::Rect;
    const LedgerRect display{0, 0, 320, 240};
    DisplayRequest base;
    base.display = display;
    base.windowWidth = 1920;
    base.windowHeight = 1080;
    base.pictureHeight = 1080;

    struct Case {
        const char* name;
        DisplayRequest request;
        ShownSlot shown;
        Rect fit;
        Rect chosen;
        Rect picture;
        float scale[2];
        bool widened;
        bool rowsMoved;
        float source[4];
    };
    const auto with = [&](auto change) {
        DisplayRequest request = base;
        change(request);
        return request;
    };
    const ShownSlot memory;
    const Case cases[] = {
        {"a short picture steps to a whole multiple of the rows",
         with([](DisplayRequest& r) { r.pictureHeight = 480; }),
         memory,
         {320, 60, 1280, 960},
         {320, 60, 1280, 960},
         {320, 60, 1280, 960},
         {4.0f, 4.0f},
         false,
         false,
         {0, 0, 320, 240}},
        {"a full-height picture keeps the 4:3 rectangle",
         base,
         memory,
         {240, 0, 1440, 1080},
         {240, 0, 1440, 1080},
         {240, 0, 1440, 1080},
         {4.5f, 4.5f},
         false,
         false,
         {0, 0, 320, 240}},
        {"a window shorter than the display uses the display's height",
         with([](DisplayRequest& r) {
             r.windowWidth = 200;
             r.windowHeight = 150;
             r.pictureHeight = 0;
         }),
         memory,
         {-60, -45, 320, 240},
         {-60, -45, 320, 240},
         {-60, -45, 320, 240},
         {1.0f, 1.0f},
         false,
         false,
         {0, 0, 320, 240}},
        {"free fit keeps a wide display's aspect",
         with([](DisplayRequest& r) {
             r.display = {0, 0, 368, 240};
             r.freeFit = true;
             r.pictureHeight = 0;
         }),
         memory,
         {132, 0, 1656, 1080},
         {132, 0, 1656, 1080},
         {132, 0, 1656, 1080},
         {4.5f, 4.5f},
         false,
         false,
         {0, 0, 368, 240}},
        {"free fit kept 4:3 does not step",
         with([](DisplayRequest& r) {
             r.display = {0, 0, 368, 240};
             r.freeFit = true;
             r.keepFourByThree = true;
             r.pictureHeight = 0;
         }),
         memory,
         {240, 0, 1440, 1080},
         {240, 0, 1440, 1080},
         {240, 0, 1440, 1080},
         {1440.0f / 368, 4.5f},
         false,
         false,
         {0, 0, 368, 240}},
        {"a widened slot fills the window while the fit stays 4:3",
         with([](DisplayRequest& r) { r.pictureHeight = 480; }),
         {0, display, 400.0f},
         {240, 0, 1440, 1080},
         {0, 0, 1920, 1080},
         {0, 0, 1920, 1080},
         {4.5f, 4.5f},
         true,
         false,
         {0, 0, 1024, 512}},
        {"a slot showing the display's columns is not widened",
         base,
         {1, display, 320.4f},
         {240, 0, 1440, 1080},
         {240, 0, 1440, 1080},
         {240, 0, 1440, 1080},
         {4.5f, 4.5f},
         false,
         false,
         {0, 0, 1024, 512}},
        {"a slot drawn for rows 16..240 starts a fifteenth down",
         base,
         {1, {0, 16, 320, 240}, 320.0f},
         {240, 0, 1440, 1080},
         {240, 0, 1440, 1080},
         {240, 72, 1440, 1008},
         {4.5f, 4.5f},
         false,
         true,
         {0, 0, 1024, 512}},
        {"an empty display plans with the defaults",
         with([](DisplayRequest& r) {
             r.display = {5, 7, 5, 7};
         }),
         memory,
         {240, 0, 1440, 1080},
         {240, 0, 1440, 1080},
         {240, 0, 1440, 1080},
         {4.5f, 4.5f},
         false,
         false,
         {5, 7, 0, 0}},
        {"the viewport's origin moves both rectangles",
         with([](DisplayRequest& r) {
             r.offsetX = 10;
             r.offsetY = 20;
         }),
         {0, display, 400.0f},
         {250, 20, 1440, 1080},
         {10, 20, 1920, 1080},
         {10, 20, 1920, 1080},
         {4.5f, 4.5f},
         true,
         false,
         {0, 0, 1024, 512}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DisplayPlan plan = placeDisplay(c.request, c.shown);
        EXPECT_EQ(plan.slot, c.shown.slot);
        EXPECT_EQ(plan.fit.fit, c.fit);
        EXPECT_EQ(plan.chosen, c.chosen);
        EXPECT_EQ(plan.picture, c.picture);
        EXPECT_FLOAT_EQ(plan.fit.scaleX, c.scale[0]);
        EXPECT_FLOAT_EQ(plan.fit.scaleY, c.scale[1]);
        EXPECT_EQ(plan.widened, c.widened);
        EXPECT_EQ(plan.rowsMoved, c.rowsMoved);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(plan.source[i], c.source[i]) << i;
    }
}

TEST(DisplayPlanTest, PassThroughIsCopied)
{
    DisplayRequest request;
    request.windowWidth = 640;
    request.windowHeight = 480;
    request.passThrough = true;
    EXPECT_TRUE(placeDisplay(request, {}).passThrough);
}

} // namespace
} // namespace qv
