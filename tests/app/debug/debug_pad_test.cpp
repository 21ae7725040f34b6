#include "app/debug/debug_server.h"

#include "app/debug/debug_machine_fixture.h"
#include "app/input/pad_bits.h"
#include "console/system.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

TEST(DebugPadTest, TheReportShowsThePadAsTheTitleSeesIt)
{
    DebugMachineFixture m;
    EXPECT_EQ(m.ask("pad"), "debugger holds: none\n"
                            "pad sees:       none  (exchanges 0)\n"
                            "mode:           digital (0x41)\n"
                            "sticks:         left +0.00,+0.00  right +0.00,+0.00\n"
                            "motors:         small off  large 0/255  (never configured)\n"
                            "  this run:     small 0 runs  large 0 runs, peak 0/255\n"
                            "  0x4D map:     - - - - - -  (no motor mapped: this game has rumble off)\n"
                            "commands:       none\n"
                            "ok\n");

    PadPort& pad = m.machine.pad;
    pad.buttons = padCross | padUp;
    pad.bytesWritten = 120;
    pad.analogMode = 1;
    pad.analogLocked = 1;
    pad.configMode = 1;
    const uint8_t sticks[4] = {0xFF, 0x00, 0x80, 191};
    std::copy(std::begin(sticks), std::end(sticks), pad.sticks);
    pad.configured = 1;
    const uint8_t map[6] = {0, 1, 0xFF, 0xFF, 7, 0xFF};
    std::copy(std::begin(map), std::end(map), pad.motorMap);
    pad.motors[0] = 0x41;
    pad.motors[1] = 200;
    pad.motorStarts[0] = 2;
    pad.motorStarts[1] = 1;
    pad.motorPeaks[1] = 200;
    pad.motorStartMarks[0] = 40;
    pad.motorStartMarks[1] = 80;
    pad.commandCounts[0x42] = 30;
    pad.commandCounts[0x4D] = 1;
    pad.commandCounts[0x43] = 2;
    EXPECT_EQ(m.ask("pad hold cross,start"), "debugger holds: start,cross\nok\n");
    EXPECT_EQ(m.ask("pad"), "debugger holds: start,cross\n"
                            "pad sees:       up,cross  (exchanges 120)\n"
                            "mode:           analog (0x73), locked by the game, in configuration mode\n"
                            "sticks:         left +0.00,+0.50  right +1.00,-1.00\n"
                            "motors:         small on  large 200/255  (mapped by the game)\n"
                            "  this run:     small 2 runs  large 1 runs, peak 200/255\n"
                            "  last run:     small at exchange 40, large at 80, of 120\n"
                            "  0x4D map:     small large - - - -  (a motor is mapped)\n"
                            "commands:       42:30 43:2 4D:1\n"
                            "ok\n");
}

TEST(DebugPadTest, AnalogSetsOrFlipsTheModeWithoutAskingTheGamesLock)
{
    DebugMachineFixture m;
    const struct {
        const char* line;
        const char* reply;
        uint8_t analog;
    } cases[] = {
        {"pad analog", "pad mode: analog (0x73)\nok\n", 1},
        {"pad analog toggle", "pad mode: digital (0x41)\nok\n", 0},
        {"pad analog on", "pad mode: analog (0x73)\nok\n", 1},
        {"pad analog true", "pad mode: analog (0x73)\nok\n", 1},
        {"pad analog 0", "pad mode: digital (0x41)\nok\n", 0},
        {"pad analog 1", "pad mode: analog (0x73)\nok\n", 1},
        {"pad analog false", "pad mode: digital (0x41)\nok\n", 0},
        {"pad analog loud", "err pad analog [on|off|toggle]\n", 0},
        {"pad jump", "err pad [hold|release|press NAMES [FRAMES]] | [stick left|right X Y] | [analog on|off]\n", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(m.ask(c.line), c.reply) << c.line;
        EXPECT_EQ(m.machine.pad.analogMode, c.analog) << c.line;
    }
    m.machine.pad.analogLocked = 1;
    EXPECT_EQ(m.ask("pad analog off"), "pad mode: digital (0x41)  (the game had locked it)\nok\n");
    EXPECT_EQ(m.machine.pad.analogMode, 0);
}

// Fills the wire log as a run of five-byte exchanges would: the host's byte counts up, the
// pad answers A1, and the last byte of each exchange has no acknowledge.
void recordExchanges(PadPort& pad, uint32_t bytes)
{
    for (uint32_t i = 0; i < bytes; ++i)
        pad.log[i & (PadPort::logSize - 1)] = {uint8_t(i), 0xA1, uint8_t(i % 5 != 4), uint8_t(i % 5 == 0)};
    pad.logIndex = bytes;
}

TEST(DebugPadTest, TheWireLogIsSwitchedAndShownAnExchangeALine)
{
    DebugMachineFixture m;
    PadPort& pad = m.machine.pad;
    EXPECT_EQ(m.ask("pad log 4"), "err pad log on|cfg|arm   (recording is off, so there is nothing to show)\n");
    EXPECT_EQ(m.ask("pad log"), "err pad log on|cfg|arm   (recording is off, so there is nothing to show)\n");
    pad.logIndex = 7;
    EXPECT_EQ(m.ask("pad log cfg"),
              "pad log on, polls skipped (the handshake happens once; polls would evict it)\nok\n");
    EXPECT_EQ(pad.logIndex, 0u);
    EXPECT_TRUE(pad.logOn && pad.skipPolls && !pad.stopAtMotorStart);
    EXPECT_EQ(m.ask("pad log"), "(host>pad, `.` = no acknowledge; 0 bytes recorded, 0 kept)\nok\n");
    EXPECT_EQ(m.ask("pad log on"), "pad log on (last 512 bytes kept)\nok\n");
    EXPECT_TRUE(pad.logOn && !pad.skipPolls);

    recordExchanges(pad, 12);
    EXPECT_EQ(m.ask("pad log"), "00>A1 01>A1 02>A1 03>A1 04>A1.\n"
                                "05>A1 06>A1 07>A1 08>A1 09>A1.\n"
                                "0A>A1 0B>A1\n"
                                "(host>pad, `.` = no acknowledge; 12 bytes recorded, 12 kept)\nok\n");
    recordExchanges(pad, 600);
    EXPECT_EQ(m.ask("pad log 2"), "4E>A1 4F>A1 50>A1 51>A1 52>A1.\n"
                                  "53>A1 54>A1 55>A1 56>A1 57>A1.\n"
                                  "(host>pad, `.` = no acknowledge; 600 bytes recorded, 512 kept)\nok\n");
    // Past what is kept the listing starts at the oldest byte, inside an exchange.
    const std::string all = m.ask("pad log 1000");
    EXPECT_EQ(all.rfind("58>A1 59>A1.\n5A>A1 5B>A1 5C>A1 5D>A1 5E>A1.\n", 0), 0u) << all;
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 1 + 102 + 1 + 1);
    EXPECT_NE(all.find("\n(host>pad, `.` = no acknowledge; 600 bytes recorded, 512 kept)\nok\n"), std::string::npos);

    EXPECT_EQ(m.ask("pad log 0"), "err pad log [N>0|on|off]\n");
    EXPECT_EQ(m.ask("pad log some"), "err pad log [N>0|on|off]\n");
    EXPECT_EQ(m.ask("pad log arm"), "pad log armed: recording until a motor value appears, then stopping\nok\n");
    EXPECT_EQ(m.ask("pad log 1"), "(host>pad, `.` = no acknowledge; 0 bytes recorded, 0 kept; armed, no motor value "
                                  "yet)\nok\n");
    recordExchanges(pad, 5);
    pad.logStopped = true;
    EXPECT_EQ(m.ask("pad log 1"), "00>A1 01>A1 02>A1 03>A1 04>A1.\n(host>pad, `.` = no acknowledge; 5 bytes "
                                  "recorded, 5 kept; FROZEN on a motor value - this is the exchange that carried "
                                  "it)\nok\n");
    EXPECT_EQ(m.ask("pad log off"), "pad log off\nok\n");
    EXPECT_FALSE(pad.logOn || pad.logStopped || pad.stopAtMotorStart);
    EXPECT_EQ(pad.logIndex, 5u);
}

} // namespace
} // namespace qv::test
