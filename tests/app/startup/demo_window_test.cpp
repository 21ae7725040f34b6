// The demo title's disc run in a real SDL window with the classic renderer, on an Xvfb
// server of the test's own, and screenshots of its intro, its title screen and its race
// taken from the server, each compared with the console's picture of the same frame.
#include "render/display/classic_renderer.h"
#include "test_paths.h"

#include "console/demo_intro.h"
#include "console/guest_console.h"
#include "render/frame_input.h"

#include <gtest/gtest.h>
// After the test framework: the X headers define macros such as None that it uses as names.
#include "app/real_window.h"

#include <algorithm>
#include <string>
#include <vector>

namespace qv {
namespace {

// Where a screenshot is taken: the frames run from the disc's boot with the buttons held
// before it (a state word of the demo's to wait for, 0 for none), then the frames run
// with the buttons after.
struct Moment {
    const char* name;
    uint16_t buttonsBefore;
    uint32_t untilWordSet;
    uint16_t buttonsAfter;
    int framesAfter;
};

// The demo's state record (tests/guest/demo/demo.h): the race's and the title's frames.
constexpr uint32_t raceFrames = test::demoStateRecord;
constexpr uint32_t titleFrames = test::demoStateRecord + 4 * 9;
constexpr uint16_t crossAndLeft = (1 << 14) | (1 << 7);

class DemoWindowTest : public testing::TestWithParam<Moment> {};

TEST_P(DemoWindowTest, DemoDiscRunsInARealWindowWithTheClassicRenderer)
{
    const Moment& moment = GetParam();
    test::RealWindow window;
    std::string reason;
    ASSERT_TRUE(window.open(640, 480, reason)) << reason;
    test::GuestConsole console;
    ASSERT_TRUE(console.boot(QV_DEMO_DISC, reason)) << reason;
    ClassicRenderer renderer;
    ASSERT_TRUE(renderer.start(&window.sdl, reason)) << reason;
    FrameInput frame;
    frame.gpu = &console.sys.gpu;
    const auto show = [&] {
        frame.frame = console.sys.frameCounter;
        renderer.takeFrame(frame);
        window.host.pumpMessages();
        renderer.present({});
    };
    console.sys.pad.buttons = moment.buttonsBefore;
    for (int i = 0; i < 400 && moment.untilWordSet && console.word(moment.untilWordSet) == 0; ++i) {
        ASSERT_TRUE(console.runFrames(1)) << console.sys.cpu.errorText;
        show();
    }
    console.sys.pad.buttons = moment.buttonsAfter;
    for (int i = 0; i < moment.framesAfter; ++i) {
        ASSERT_TRUE(console.runFrames(1)) << console.sys.cpu.errorText;
        show();
    }
    if (moment.untilWordSet == raceFrames) {
        ASSERT_NE(console.word(raceFrames), 0u) << "the race began";
    }
    if (moment.untilWordSet == titleFrames) {
        ASSERT_EQ(console.word(raceFrames), 0u) << "still on the title screen";
    }

    std::vector<uint32_t> picture;
    uint32_t pictureWidth = 0;
    int32_t pictureHeight = 0;
    console.sys.gpu.displayToXrgb(picture, pictureWidth, pictureHeight);
    ASSERT_EQ(pictureWidth, 320u);
    ASSERT_EQ(pictureHeight, 240);
    const uint32_t background = picture[0];
    ASSERT_GT(std::count_if(picture.begin(), picture.end(), [&](uint32_t p) { return p != background; }), 5000)
        << "the demo has drawn its " << moment.name;
    // Each console pixel becomes a 2 x 2 block of the 640 x 480 window.
    std::vector<uint32_t> expected(640 * 480);
    for (size_t y = 0; y < 480; ++y)
        for (size_t x = 0; x < 640; ++x)
            expected[y * 640 + x] = picture[(y / 2) * 320 + x / 2];
    EXPECT_EQ(window.wrongPixels(renderer, expected), 0u)
        << "pixels of the screenshot that differ from the demo's picture";
}

INSTANTIATE_TEST_SUITE_P(
    Moments, DemoWindowTest,
    testing::Values(Moment{"intro", 0, 0, 0, 40},
                    Moment{"title", test::demoStartButton | test::demoSelectButton, titleFrames, 0, 40},
                    Moment{"race", test::demoStartButton | test::demoSelectButton, raceFrames, crossAndLeft, 60}),
    [](const testing::TestParamInfo<Moment>& info) { return std::string(info.param.name); });

} // namespace
} // namespace qv
