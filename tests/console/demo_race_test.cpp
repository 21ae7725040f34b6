// The demo title's race on the interpreter, booted from its disc: the car driven with the
// buttons and the left stick, the lap counted and timed, the walls, and the engine's note.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "demo_intro.h"
#include "guest_console.h"

namespace qv {
namespace {

// The demo's state record (tests/guest/demo/demo.h).
enum StateWord : uint32_t { frames, facesDrawn = 2, laps = 11, lastLap, bestLap, speed, stretch };
constexpr uint16_t cross = 1 << 14;
constexpr uint16_t left = 1 << 7;
constexpr uint32_t topSpeed = 32 << 8;
constexpr uint32_t coursePoints = 48;

uint32_t state(test::GuestConsole& console, StateWord word)
{
    return console.word(test::demoStateRecord + 4 * word);
}

// Pixels in the box that differ from the picture's top left corner, the sky.
long drawnIn(const std::vector<uint32_t>& picture, int x0, int y0, int x1, int y1)
{
    long count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            count += picture[size_t(y) * 320 + size_t(x)] != picture[0];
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
    EXPECT_GT(state(console, facesDrawn), 20u) << "ground and walls ahead";
    EXPECT_EQ(drawnIn(test::shownPicture(console.sys.gpu), 200, 28, 300, 36), 0) << "no best lap yet";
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
    EXPECT_GT(drawnIn(test::shownPicture(console.sys.gpu), 200, 28, 300, 36), 20) << "the best lap shown";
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
        test::GuestConsole run;
        std::string reason;
        ASSERT_TRUE(run.boot(QV_DEMO_DISC, reason)) << reason;
        test::skipDemoIntro(run);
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
