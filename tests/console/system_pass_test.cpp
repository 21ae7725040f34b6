// The devices passed an instruction's cycles at a time against the same devices ticked
// after every instruction: each device on its own, and the demo disc booted and raced.
#include "test_paths.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "console/system.h"
#include "cpu/instruction_math.h"
#include "demo_intro.h"
#include "device_state.h"
#include "guest_console.h"

namespace qv {
namespace {

struct DeviceCase {
    const char* name;
    // Starts the device through the device window.
    std::function<void(Bus&)> start;
    // A register read back between pieces, the way a guest polls it.
    uint32_t polled;
};

void PrintTo(const DeviceCase& device, std::ostream* out)
{
    *out << device.name;
}

void write16(Bus& bus, uint32_t address, uint32_t value)
{
    bus.write16(address, uint16_t(value));
}

const DeviceCase deviceCases[] = {
    {"counters on every clock",
     [](Bus& bus) {
         bus.write32(0x1F801104, 0x0158); // dot clock, reset and repeated interrupt at target
         bus.write32(0x1F801108, 700);
         bus.write32(0x1F801114, 0x0120); // horizontal blanks, interrupt at the wrap
         bus.write32(0x1F801110, 0xFFF0);
         bus.write32(0x1F801124, 0x0218); // an eighth of the clock, interrupt at target
         bus.write32(0x1F801128, 3000);
         bus.write32(0x1F801074, 0x70);
     },
     0x1F801100},
    {"a transfer's completion",
     [](Bus& bus) {
         bus.write32(0x1F8010F0, 0x08000000); // the ordering-table channel on
         bus.write32(0x1F8010F4, 0x00C00000); // its flag and the master enable
         bus.write32(0x1F8010E0, 0x00010000);
         bus.write32(0x1F8010E4, 200);
         bus.write32(0x1F8010E8, 0x11000002);
     },
     0x1F8010F4},
    {"a pad byte and its acknowledge",
     [](Bus& bus) {
         write16(bus, 0x1F80104A, 0x1003);
         bus.write8(0x1F801040, 0x01);
     },
     0x1F801044},
    {"a drive command and its answer",
     [](Bus& bus) {
         bus.write8(0x1F801800, 0x00);
         bus.write8(0x1F801801, 0x01); // GetStat
         bus.write8(0x1F801800, 0x01);
         bus.write8(0x1F801802, 0x1F);
     },
     0x1F801800},
    {"a voice sounding",
     [](Bus& bus) {
         write16(bus, 0x1F801DAA, 0x8000);
         write16(bus, 0x1F801D80, 0x3FFF);
         write16(bus, 0x1F801D82, 0x3FFF);
         write16(bus, 0x1F801C00, 0x3FFF);
         write16(bus, 0x1F801C02, 0x3FFF);
         write16(bus, 0x1F801C04, 0x0800);
         write16(bus, 0x1F801C06, 0x0200);
         write16(bus, 0x1F801C08, 0x80FF);
         write16(bus, 0x1F801C0A, 0x1FC0);
         write16(bus, 0x1F801D88, 0x0001);
     },
     0x1F801C0C},
};

class DevicePassTest : public testing::TestWithParam<DeviceCase> {
protected:
    void SetUp() override
    {
        for (System* sys : {&passed, &ticked})
            GetParam().start(sys->bus);
    }

    System passed;
    System ticked;
};

// Within the quiet cycles, ticks of one cycle end where one tick of them all does; the
// cycles that reach an event are then ticked alike on both.
TEST_P(DevicePassTest, PiecesShortOfTheQuietCyclesEndAsOneTick)
{
    System& pieces = passed;
    System& whole = ticked;
    constexpr uint64_t longest = 40000;
    for (int round = 0; round < 24; ++round) {
        const uint64_t quiet = pieces.quietCycles();
        ASSERT_EQ(quiet, whole.quietCycles()) << "round " << round;
        const uint32_t n = uint32_t(std::min(quiet ? quiet - 1 : 0, longest));
        for (uint32_t i = 0; i < n; ++i)
            pieces.tick(1, true);
        if (n)
            whole.tick(n, true);
        ASSERT_EQ(test::deviceState(pieces), test::deviceState(whole)) << "round " << round << ", " << n << " cycles";
        const uint32_t across = 1 + 37 * uint32_t(round % 3);
        pieces.tick(across, true);
        whole.tick(across, true);
    }
}

// Instructions' cycles passed, with the guest polling a register now and then, read the
// same values as ticking after each instruction does and leave the same devices.
TEST_P(DevicePassTest, PassedCyclesReadAsTickedOnes)
{
    uint32_t seed = 12345;
    for (uint32_t instruction = 0; instruction < 400000; ++instruction) {
        seed = seed * 1103515245u + 12345u;
        const uint32_t cycles = 1 + (seed >> 16) % 6;
        passed.pass(cycles);
        ticked.tick(cycles, true);
        if ((seed >> 8) % 500 == 0) {
            ASSERT_EQ(passed.bus.read32(GetParam().polled), ticked.bus.read32(GetParam().polled))
                << "instruction " << instruction;
        }
    }
    passed.settle();
    EXPECT_EQ(test::deviceState(passed), test::deviceState(ticked));
}

INSTANTIATE_TEST_SUITE_P(Devices, DevicePassTest, testing::ValuesIn(deviceCases),
                         [](const testing::TestParamInfo<DeviceCase>& info) {
                             std::string name = info.param.name;
                             std::replace_if(
                                 name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
                             return name;
                         });

// The schedule passing stands in for: every device ticked after every instruction, then
// a pending interrupt taken as the guest console takes it.
void stepTicked(test::GuestConsole& console)
{
    CPU& cpu = console.sys.cpu;
    const uint64_t before = cpu.cyclesRun;
    cpu.runInstruction();
    console.pass(uint32_t(cpu.cyclesRun - before), true);
    if (console.sys.interruptPending() && interruptsEnabled(cpu.cop0[cop0::status]) &&
        !console.sys.bios.inException()) {
        console.sys.bios.dispatchInterrupt(cpu);
        console.sys.bios.enterInterrupt(cpu);
    }
}

// Everything a frame's end shows of the console: the devices, the CPU's count, RAM and
// the picture memory.
std::string frameEnd(test::GuestConsole& console)
{
    System& sys = console.sys;
    std::vector<uint8_t> ram(Bus::ramSize);
    EXPECT_TRUE(sys.bus.copyOut(0x80000000, ram.data(), ram.size()));
    const auto* vram = reinterpret_cast<const uint8_t*>(sys.gpu.vram.data());
    return test::deviceState(sys) + "instructions " + std::to_string(sys.cpu.instructionsRun) + "\ncycles " +
           std::to_string(sys.cpu.cyclesRun) + "\nram " + std::to_string(test::bytesHash(ram.data(), ram.size())) +
           "\nvram " + std::to_string(test::bytesHash(vram, Vram::pixelCount * 2)) + "\n";
}

struct DemoCase {
    const char* name;
    // The buttons held until the race starts; the accelerator is held through it.
    uint16_t buttons;
    uint64_t frames;
};

constexpr uint16_t accelerator = 1 << 14;

const DemoCase demoCases[] = {
    {"the intro movie and its tune", 0, 40},
    {"into the race and driving", test::demoStartButton, 100},
};

void PrintTo(const DemoCase& run, std::ostream* out)
{
    *out << run.name;
}

class DemoPassTest : public testing::TestWithParam<DemoCase> {};

TEST_P(DemoPassTest, EveryFrameEndsAsTickingEachInstructionEndsIt)
{
    test::GuestConsole passed, ticked;
    std::string reason;
    ASSERT_TRUE(passed.boot(QV_DEMO_DISC, reason)) << reason;
    ASSERT_TRUE(ticked.boot(QV_DEMO_DISC, reason)) << reason;
    const DemoCase& run = GetParam();
    for (uint64_t frame = 0; frame < run.frames; ++frame) {
        const bool racing = passed.word(test::demoStateRecord) != 0;
        for (test::GuestConsole* console : {&passed, &ticked})
            console->sys.pad.buttons = racing ? accelerator : run.buttons;
        ASSERT_TRUE(passed.runFrames(1)) << passed.sys.cpu.errorText;
        while (ticked.sys.frameCounter < passed.sys.frameCounter && !ticked.sys.cpu.halted)
            stepTicked(ticked);
        ASSERT_EQ(frameEnd(passed), frameEnd(ticked)) << "frame " << frame;
    }
}

INSTANTIATE_TEST_SUITE_P(Demo, DemoPassTest, testing::ValuesIn(demoCases),
                         [](const testing::TestParamInfo<DemoCase>& info) {
                             std::string name = info.param.name;
                             std::replace_if(
                                 name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
                             return name;
                         });

} // namespace
} // namespace qv
