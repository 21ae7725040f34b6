// The demo title's race on the interpreter, booted from its disc: the car driven with the
// buttons and the left stick, the lap counted and timed, the walls, and the engine's note.
#include "test_paths.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "demo_intro.h"
#include "guest_console.h"
#include "temp_folder.h"

namespace qv {
namespace {

// The demo's state record (tests/guest/demo/demo.h).
enum StateWord : uint32_t {
    frames,
    facesDrawn = 2,
    titleFrames = 9,
    laps = 11,
    lastLap,
    bestLap,
    speed,
    stretch,
    saves,
    paused = 24
};
constexpr uint16_t cross = 1 << 14;
constexpr uint16_t left = 1 << 7;
constexpr uint32_t topSpeed = 32 << 8;
constexpr uint32_t coursePoints = 48;

uint32_t state(test::GuestConsole& console, StateWord word)
{
    return console.word(test::demoStateRecord + 4 * word);
}

// Pixels in the box bright in red and green, as the words drawn are.
long brightIn(const std::vector<uint32_t>& picture, int x0, int y0, int x1, int y1)
{
    long count = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const uint32_t p = picture[size_t(y) * 320 + size_t(x)];
            count += ((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) > 0xC0;
        }
    }
    return count;
}

class DemoRaceTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string reason;
        ASSERT_TRUE(console.boot(QV_DEMO_DISC, reason)) << reason;
        test::skipDemoIntro(console);
    }

    test::GuestConsole console;
};

TEST_F(DemoRaceTest, ALapOnFullLockIsCountedTimedAndShown)
{
    console.sys.pad.buttons = cross | left;
    ASSERT_TRUE(console.runFrames(30)) << console.sys.cpu.errorText;
    EXPECT_GT(state(console, speed), 0u);
    EXPECT_EQ(state(console, saves), 0u) << "no card in the port";
    EXPECT_GT(state(console, facesDrawn), 20u) << "ground and walls ahead";
    EXPECT_EQ(brightIn(test::shownPicture(console.sys.gpu), 200, 28, 300, 36), 0) << "no best lap yet";
    for (int i = 0; i < 600 && state(console, laps) == 0; ++i)
        ASSERT_TRUE(console.runFrames(1)) << console.sys.cpu.errorText;
    ASSERT_EQ(state(console, laps), 1u) << "stretch " << state(console, stretch);
    const uint32_t lap = state(console, lastLap);
    EXPECT_GT(lap, 150u);
    EXPECT_LT(lap, 400u);
    EXPECT_EQ(state(console, bestLap), lap);
    EXPECT_EQ(state(console, speed), topSpeed) << "full lock keeps the car off the walls";
    EXPECT_NE(console.sys.bios.ttyCapture.find("lap 1: " + std::to_string(lap) + " frames\n"), std::string::npos)
        << console.sys.bios.ttyCapture;
    ASSERT_TRUE(console.runFrames(2)) << console.sys.cpu.errorText;
    EXPECT_GT(brightIn(test::shownPicture(console.sys.gpu), 200, 28, 300, 36), 20) << "the best lap shown";
}

TEST_F(DemoRaceTest, StraightOnTheCarMeetsTheOuterWallAndIsSlowed)
{
    console.sys.pad.buttons = cross;
    uint32_t slowest = topSpeed;
    for (int i = 0; i < 240; ++i) {
        ASSERT_TRUE(console.runFrames(1)) << console.sys.cpu.errorText;
        if (i > 100)
            slowest = std::min(slowest, state(console, speed));
    }
    EXPECT_LT(slowest, topSpeed * 3 / 4) << "slowed by the wall";
    EXPECT_GT(state(console, stretch), 0u) << "turned along the wall, the car goes on round";
    EXPECT_LT(state(console, stretch), coursePoints / 2);
    EXPECT_EQ(state(console, laps), 0u);
}

// Start pressed in the race pauses it on a copy of the picture on show: the picture is copied
// within video memory into the other buffer, which is then shown and stays on show, and
// nothing more is drawn while the car stands where it was; Start again lets the race go on.
TEST_F(DemoRaceTest, StartPausesTheRaceOnACopyOfThePictureOnShow)
{
    console.sys.pad.buttons = cross;
    ASSERT_TRUE(console.runFrames(30)) << console.sys.cpu.errorText;
    ASSERT_EQ(state(console, paused), 0u);
    console.sys.pad.buttons = cross | test::demoStartButton;
    for (int i = 0; i < 10 && state(console, paused) == 0; ++i)
        ASSERT_TRUE(console.runFrames(1)) << console.sys.cpu.errorText;
    ASSERT_EQ(state(console, paused), 1u);
    console.sys.pad.buttons = cross;
    ASSERT_TRUE(console.runFrames(2)) << console.sys.cpu.errorText;
    const uint32_t shown = console.sys.gpu.publishedDisplay.startY;
    // The two buffers hold one picture, whichever is on show.
    uint32_t differ = 0;
    for (uint32_t y = 0; y < 240; ++y)
        for (uint32_t x = 0; x < 320; ++x)
            differ += console.sys.gpu.vram.at(x, y) != console.sys.gpu.vram.at(x, y + 256);
    EXPECT_EQ(differ, 0u) << "the picture on show copied into the other buffer";
    const std::vector<uint32_t> held = test::shownPicture(console.sys.gpu);
    const uint32_t speedHeld = state(console, speed), framesHeld = state(console, frames);
    ASSERT_GT(speedHeld, 0u);
    ASSERT_TRUE(console.runFrames(20)) << console.sys.cpu.errorText;
    EXPECT_EQ(state(console, speed), speedHeld) << "the car stands while paused, cross held";
    EXPECT_EQ(console.sys.gpu.publishedDisplay.startY, shown);
    EXPECT_TRUE(test::shownPicture(console.sys.gpu) == held) << "nothing more is drawn";
    EXPECT_GT(state(console, frames), framesHeld) << "the race's loop goes on, paused";

    console.sys.pad.buttons = cross | test::demoStartButton;
    for (int i = 0; i < 10 && state(console, paused) != 0; ++i)
        ASSERT_TRUE(console.runFrames(1)) << console.sys.cpu.errorText;
    ASSERT_EQ(state(console, paused), 0u);
    console.sys.pad.buttons = cross;
    ASSERT_TRUE(console.runFrames(10)) << console.sys.cpu.errorText;
    EXPECT_NE(state(console, speed), speedHeld) << "driven on";
}

// Drives a lap on full lock; gives its frames.
uint32_t driveALap(test::GuestConsole& console)
{
    console.sys.pad.buttons = cross | left;
    for (int i = 0; i < 600 && state(console, laps) == 0; ++i)
        EXPECT_TRUE(console.runFrames(1)) << console.sys.cpu.errorText;
    console.sys.pad.buttons = 0;
    EXPECT_EQ(state(console, laps), 1u);
    return state(console, lastLap);
}

TEST(DemoRaceCardTest, TheBestLapIsSavedOnTheCardAndShownOnTheTitleWhenBootedAgain)
{
    test::TempFolder folder;
    const std::string card = folder.path("card.bin");
    uint32_t lap = 0;
    {
        test::GuestConsole console;
        std::string reason;
        ASSERT_TRUE(console.sys.setMemoryCard(card, reason)) << reason;
        ASSERT_TRUE(console.boot(QV_DEMO_DISC, reason)) << reason;
        test::skipDemoIntro(console);
        EXPECT_EQ(state(console, bestLap), 0u) << "a blank card holds no best lap";
        lap = driveALap(console);
        for (int i = 0; i < 120 && state(console, saves) == 0; ++i)
            ASSERT_TRUE(console.runFrames(1)) << console.sys.cpu.errorText;
        EXPECT_EQ(state(console, saves), 1u) << "the card's file event ended the write";
    }
    // The card file on disk: the file's title frame, and the lap after it.
    const std::string image = folder.read("card.bin");
    const size_t title = image.find("SC\x11\x01QUILLORE BEST LAP");
    ASSERT_NE(title, std::string::npos);
    ASSERT_EQ(title % 8192, 0u) << "the file's first block begins with it";
    const std::string kept = image.substr(title + 128, 8);
    EXPECT_EQ(kept.substr(0, 4), "QVBL");
    EXPECT_EQ(uint32_t(uint8_t(kept[4])) | uint32_t(uint8_t(kept[5])) << 8, lap);

    test::GuestConsole again;
    std::string reason;
    ASSERT_TRUE(again.sys.setMemoryCard(card, reason)) << reason;
    ASSERT_TRUE(again.boot(QV_DEMO_DISC, reason)) << reason;
    again.sys.pad.buttons = test::demoStartButton | test::demoSelectButton;
    for (int i = 0; i < 300 && state(again, titleFrames) == 0; ++i)
        ASSERT_TRUE(again.runFrames(1)) << again.sys.cpu.errorText;
    again.sys.pad.buttons = 0;
    ASSERT_TRUE(again.runFrames(40)) << again.sys.cpu.errorText;
    EXPECT_EQ(state(again, frames), 0u) << "still on the title screen";
    EXPECT_EQ(state(again, bestLap), lap) << "read back from the card";
    const std::vector<uint32_t> picture = test::shownPicture(again.sys.gpu);
    EXPECT_GT(brightIn(picture, 112, 180, 200, 188), 20) << "the best lap on the title screen";
}

struct SteerCase {
    const char* name;
    uint16_t buttons;
    bool analog;
    uint8_t stickX;
    // The run whose picture this one's must equal, or differ from every other.
    const char* sameAs;
};

TEST_F(DemoRaceTest, TheButtonsAndTheLeftStickSteer)
{
    const SteerCase cases[] = {
        {"straight", cross, false, 0x80, nullptr},
        {"buttons left", cross | left, false, 0x80, nullptr},
        {"stick full left", cross, true, 0x00, "buttons left"},
        {"stick in the dead zone", cross, true, 0x88, "straight"},
        {"stick half left", cross, true, 0x40, nullptr},
        {"stick half right", cross, true, 0xC0, nullptr},
    };
    std::vector<std::vector<uint32_t>> pictures;
    for (const SteerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case drives the race the fixture booted past its intro; each other boots
        // its own.
        std::optional<test::GuestConsole> own;
        test::GuestConsole& run = pictures.empty() ? console : own.emplace();
        if (own) {
            std::string reason;
            ASSERT_TRUE(run.boot(QV_DEMO_DISC, reason)) << reason;
            test::skipDemoIntro(run);
        }
        run.sys.pad.analogMode = c.analog ? 1 : 0;
        run.sys.pad.sticks[2] = c.stickX;
        run.sys.pad.buttons = c.buttons;
        ASSERT_TRUE(run.runFrames(60)) << run.sys.cpu.errorText;
        pictures.push_back(test::shownPicture(run.sys.gpu));
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        for (size_t j = 0; j < i; ++j) {
            const bool same = cases[i].sameAs && std::string(cases[i].sameAs) == cases[j].name;
            EXPECT_EQ(pictures[i] == pictures[j], same) << cases[i].name << " against " << cases[j].name;
        }
    }
}

TEST_F(DemoRaceTest, TheEnginesNoteRisesWithTheSpeed)
{
    ASSERT_TRUE(console.runFrames(5)) << console.sys.cpu.errorText;
    const uint16_t idle = console.sys.spu.readRegister(0x14);
    EXPECT_EQ(console.sys.spu.readRegister(0x10), 0u) << "silent at rest";
    console.sys.pad.buttons = cross | left;
    ASSERT_TRUE(console.runFrames(60)) << console.sys.cpu.errorText;
    EXPECT_GT(console.sys.spu.readRegister(0x14), idle);
    EXPECT_GT(console.sys.spu.readRegister(0x10), 0u);
}

} // namespace
} // namespace qv
