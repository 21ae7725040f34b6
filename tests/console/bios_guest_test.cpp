#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "console/system.h"

namespace {

constexpr uint32_t frameCycles = 564480;
constexpr uint32_t results = 0x80100000;
constexpr uint32_t done = 0x801000FC;

uint32_t fileWord(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// Runs a guest program on the interpreter with a vertical blank every frame's cycles,
// and takes a pending interrupt into the title's hook between instructions, as the
// console does.
class GuestConsole {
public:
    GuestConsole()
    {
        sys.bios.ttyEcho = false;
        sys.bios.advance = [this](uint32_t cycles, bool withSound) { pass(cycles, withSound); };
    }

    bool load(const char* path)
    {
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> exe{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (exe.size() < 2048 || std::memcmp(exe.data(), "PS-X EXE", 8) != 0)
            return false;
        const uint32_t textSize = fileWord(exe, 0x1C);
        if (textSize > exe.size() - 2048 || !sys.bus.copyIn(fileWord(exe, 0x18), exe.data() + 2048, textSize))
            return false;
        sys.bios.initKernelTables();
        sys.cpu.reset(fileWord(exe, 0x10), fileWord(exe, 0x30), fileWord(exe, 0x14));
        return true;
    }

    bool runUntilDone(uint64_t limit)
    {
        qv::CPU& cpu = sys.cpu;
        for (uint64_t n = 0; n < limit && !cpu.halted; ++n) {
            const uint64_t before = cpu.cyclesRun;
            cpu.runInstruction();
            pass(uint32_t(cpu.cyclesRun - before), true);
            if (sys.interruptPending() && (cpu.cop0[qv::CPU::status] & 0x401) == 0x401 && !sys.bios.inException()) {
                sys.bios.dispatchInterrupt(cpu);
                sys.bios.enterInterrupt(cpu);
            }
            if (sys.bus.read32(done) == 0xD0E)
                return true;
        }
        return false;
    }

    qv::System sys;

private:
    void pass(uint32_t cycles, bool withSound)
    {
        sys.tick(cycles, withSound);
        frameClock += cycles;
        while (frameClock >= frameCycles) {
            frameClock -= frameCycles;
            sys.vblank();
        }
    }

    uint64_t frameClock = 0;
};

TEST(BiosGuestTest, InterpretedProgramUsesTextHeapStringsAndVblankEvents)
{
    GuestConsole console;
    ASSERT_TRUE(console.load(QV_GUEST_DIR "/bios_calls.exe"));
    ASSERT_TRUE(console.runUntilDone(20'000'000)) << console.sys.cpu.errorText;
    qv::Bus& bus = console.sys.bus;
    EXPECT_EQ(console.sys.bios.ttyCapture, "hello heap 10 beef\nwaited 3 times, 3 interrupts\n");
    EXPECT_EQ(bus.read32(results + 0), 0x80180000u);
    EXPECT_EQ(bus.read32(results + 4), 0x80180018u);
    EXPECT_EQ(bus.read32(results + 8), 0x80180000u) << "the freed block is taken again";
    EXPECT_EQ(console.sys.bios.readString(0x80180018, 64), "hello heap");
    EXPECT_EQ(bus.read32(results + 12), 0xF1000000u);
    for (uint32_t i = 4; i < 7; ++i)
        EXPECT_EQ(bus.read32(results + 4 * i), 1u);
    EXPECT_EQ(bus.read32(results + 28), 0u);
    EXPECT_EQ(bus.read32(results + 32), 3u);
    const qv::Bios::Event& event = console.sys.bios.event(0);
    EXPECT_EQ(event.waited, 3u);
    EXPECT_EQ(event.consumed, 3u);
    EXPECT_EQ(event.timeouts, 0u);
    EXPECT_EQ(console.sys.bios.counts.interruptsEntered, 3u);
    EXPECT_EQ(console.sys.bios.counts.exceptionReturns, 3u);
    EXPECT_FALSE(console.sys.bios.inException());
}

} // namespace
