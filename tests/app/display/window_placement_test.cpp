#include "app/display/window_placement.h"

#include "app/display/host_window.h"
#include "platform/window_fake.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// A framed window's decorations at 96 dpi, as the fake desktop draws them.
const plat::Rect framed{-8, -31, 8, 8};

PlacementAsk askFor(int32_t width, int32_t height)
{
    PlacementAsk ask;
    ask.clientWidth = width;
    ask.clientHeight = height;
    return ask;
}

TEST(WindowPlacementTest, ANewWindowFitsItsWorkAreaByWholeScales)
{
    struct Case {
        const char* what;
        int32_t width, height;
        plat::Rect workArea;
        plat::Rect frame;
        int32_t clientWidth, clientHeight;
        plat::Rect outer;
    };
    const Case cases[] = {
        // 1280x960 is four times the console's picture: on a 1280x800 screen with a 24-pixel
        // panel three times fits, centred, the whole frame on the screen.
        {"laptop", 1280, 960, {0, 24, 1280, 800}, framed, 960, 720, {152, 32, 1128, 791}},
        {"laptop, no frame known", 1280, 960, {0, 0, 1280, 800}, {}, 960, 720, {160, 40, 1120, 760}},
        {"full HD", 1280, 960, {0, 0, 1920, 1080}, framed, 1280, 960, {312, 40, 1608, 1039}},
        {"exactly the size", 1280, 960, {0, 0, 1280, 960}, {}, 1280, 960, {0, 0, 1280, 960}},
        {"one pixel short", 1280, 960, {0, 0, 1280, 959}, {}, 960, 720, {160, 119, 1120, 839}},
        {"1024x768", 1280, 960, {0, 0, 1024, 768}, framed, 960, 720, {24, 4, 1000, 763}},
        // A screen smaller than the console's picture still gets it once, from its corner.
        {"tiny", 640, 480, {0, 0, 300, 200}, {}, 320, 240, {0, 0, 320, 240}},
        // A second monitor to the left of the first, above its top.
        {"left monitor", 1280, 960, {-1280, -200, 0, 824}, {}, 1280, 960, {-1280, -168, 0, 792}},
        // A size from the settings that is no multiple of the picture keeps its aspect.
        {"wide setting", 1920, 1080, {0, 0, 1280, 800}, {}, 1280, 720, {0, 40, 1280, 760}},
        {"tall setting", 1000, 2000, {0, 0, 1280, 800}, {}, 400, 800, {440, 0, 840, 800}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlacementAsk ask = askFor(c.width, c.height);
        ask.frame = c.frame;
        ask.centre = true;
        const WindowPlacement placed = placeWindow(ask, c.workArea);
        EXPECT_EQ(placed.clientWidth, c.clientWidth);
        EXPECT_EQ(placed.clientHeight, c.clientHeight);
        EXPECT_EQ(placed.outer, c.outer);
    }
}

TEST(WindowPlacementTest, AResizedWindowStaysWhereItIsAsFarAsTheWorkAreaAllows)
{
    struct Case {
        const char* what;
        plat::Rect now;
        bool sizeAsked;
        int32_t width, height;
        plat::Rect outer;
    };
    const plat::Rect workArea{0, 0, 1920, 1080};
    const Case cases[] = {
        {"inside", {100, 50, 740, 530}, false, 640, 480, {100, 50, 740, 530}},
        {"off the left and top", {-300, -80, 340, 400}, false, 640, 480, {0, 0, 640, 480}},
        {"grown past the right and bottom", {1500, 900, 2140, 1380}, false, 960, 720, {960, 360, 1920, 1080}},
        // "--window" asked for more than the screen: the size is kept, from the work area's corner.
        {"asked larger", {200, 200, 840, 680}, true, 2560, 1440, {0, 0, 2560, 1440}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlacementAsk ask = askFor(c.width, c.height);
        ask.now = c.now;
        ask.sizeAsked = c.sizeAsked;
        const WindowPlacement placed = placeWindow(ask, workArea);
        EXPECT_EQ(placed.outer, c.outer);
        EXPECT_EQ(placed.clientWidth, c.width);
    }
}

TEST(WindowPlacementTest, TheHostWindowOpensOnItsMonitorsWorkArea)
{
    plat::FakeWindow fake;
    fake.monitors[0].info = {{0, 0, 1280, 800}, "fake-1", {0, 0, 1280, 776}};
    HostWindow host;
    std::string reason;
    ASSERT_TRUE(host.create(fake, 1280, 960, "Quillore", reason)) << reason;
    int32_t width = 0, height = 0;
    fake.clientSize(width, height);
    EXPECT_EQ(width, 960);
    EXPECT_EQ(height, 720);
    EXPECT_EQ(host.clientWidth, 960);
    EXPECT_EQ(fake.rect(), (plat::Rect{152, 8, 1128, 767}));

    // The settings asking for the same size again leave it fitted and where it is.
    host.setClientSize(1280, 960);
    EXPECT_EQ(fake.rect(), (plat::Rect{152, 8, 1128, 767}));
}

} // namespace
} // namespace qv
