#include "test_paths.h"
#include <gtest/gtest.h>

#include "guest_console.h"

namespace {

constexpr uint32_t results = 0x80100000;
constexpr uint32_t done = 0x801000FC;

TEST(BiosGuestTest, InterpretedProgramUsesTextHeapStringsAndVblankEvents)
{
    qv::test::GuestConsole console;
    ASSERT_TRUE(console.load(std::string(QV_GUEST_DIR) + "/bios_calls.exe"));
    ASSERT_TRUE(console.runUntilDone(done, 20'000'000)) << console.sys.cpu.errorText;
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
