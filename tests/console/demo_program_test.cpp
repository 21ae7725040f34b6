// The demo title's program on the interpreter, booted from its disc: its picture, its
// tone, its text and its answer to the pad.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "guest_console.h"

namespace qv {
namespace {

// The demo's state record (tests/guest/demo/demo.h).
enum StateWord : uint32_t { frames, buttons, facesDrawn, keyOns, padAnswers };
constexpr uint32_t stateRecord = 0x80100000;
constexpr uint16_t cross = 1 << 14;
constexpr uint16_t left = 1 << 7;

uint32_t state(test::GuestConsole& console, StateWord word)
{
    return console.word(stateRecord + 4 * word);
}

std::vector<uint32_t> shownPicture(const Gpu& gpu)
{
    std::vector<uint32_t> pixels;
    uint32_t width = 0;
    int32_t height = 0;
    gpu.displayToXrgb(pixels, width, height);
    return pixels;
}

TEST(DemoProgramTest, DrawsSoundsAndPrintsFromItsDisc)
{
    test::GuestConsole console;
    std::string reason;
    ASSERT_TRUE(console.boot(QV_DEMO_DISC, reason)) << reason;
    EXPECT_EQ(console.sys.bootPath, "QVDM_000.01");
    ASSERT_TRUE(console.runFrames(125)) << console.sys.cpu.errorText;

    const uint32_t drawn = state(console, frames);
    EXPECT_GE(drawn, 123u) << "one picture a vertical blank";
    EXPECT_LE(drawn, 125u);
    EXPECT_EQ(state(console, padAnswers), drawn);
    EXPECT_EQ(state(console, buttons), 0u);
    EXPECT_GE(state(console, facesDrawn), 1u);
    EXPECT_LE(state(console, facesDrawn), 3u) << "faces turned away are dropped";
    EXPECT_EQ(state(console, keyOns), 2u) << "a beep at frames 0 and 120";
    EXPECT_EQ(console.sys.spu.stats.keyOns, 2u);
    EXPECT_GT(console.sys.spu.stats.voiceSamples, 0u);
    EXPECT_EQ(console.sys.bios.ttyCapture.rfind("quillore demo QVDM-00001\nframe 0, ", 0), 0u)
        << console.sys.bios.ttyCapture;
    EXPECT_NE(console.sys.bios.ttyCapture.find("frame 120, "), std::string::npos);
    EXPECT_TRUE(console.sys.bios.unservedCalls.empty());

    const std::vector<uint32_t> picture = shownPicture(console.sys.gpu);
    ASSERT_EQ(picture.size(), 320u * 240u);
    const uint32_t background = picture[0];
    EXPECT_NE(background, 0u) << "the picture is cleared to dark blue";
    const auto cube = std::count_if(picture.begin(), picture.end(), [&](uint32_t p) { return p != background; });
    EXPECT_GT(cube, 5000) << "the cube covers a good part of the picture";
    EXPECT_NE(picture[120 * 320 + 160], background) << "the cube sits in the middle";
}

TEST(DemoProgramTest, AnswersThePad)
{
    test::GuestConsole still, steered;
    std::string reason;
    ASSERT_TRUE(still.boot(QV_DEMO_DISC, reason)) << reason;
    ASSERT_TRUE(steered.boot(QV_DEMO_DISC, reason)) << reason;
    ASSERT_TRUE(still.runFrames(10));
    ASSERT_TRUE(steered.runFrames(10));
    EXPECT_EQ(shownPicture(still.sys.gpu), shownPicture(steered.sys.gpu)) << "the demo is deterministic";

    steered.sys.pad.buttons = cross | left;
    ASSERT_TRUE(still.runFrames(10));
    ASSERT_TRUE(steered.runFrames(10));
    EXPECT_EQ(state(steered, buttons), uint32_t(cross | left));
    EXPECT_EQ(state(steered, keyOns), state(still, keyOns) + 1) << "cross beeps once when pressed";
    EXPECT_NE(shownPicture(still.sys.gpu), shownPicture(steered.sys.gpu)) << "left turns the cube the other way";
}

} // namespace
} // namespace qv
