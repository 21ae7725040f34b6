#include "bios_fixture.h"

namespace {

using BiosEventsTest = BiosFixture;

constexpr uint32_t vblankClass = 0xF2000003;

TEST_F(BiosEventsTest, HandlesAreGivenInOrderAndReused)
{
    for (uint32_t i = 0; i < 64; ++i)
        EXPECT_EQ(result(0xB0, 0x08, {0xF0000001, i, 0x1000, 0}), 0xF1000000u + i);
    EXPECT_EQ(result(0xB0, 0x08, {0xF0000001, 99, 0x1000, 0}), 0xFFFFFFFFu);
    EXPECT_EQ(result(0xB0, 0x09, {0xF1000003}), 1u);
    EXPECT_EQ(result(0xB0, 0x08, {0xF0000001, 99, 0x1000, 0}), 0xF1000003u);
    EXPECT_EQ(result(0xB0, 0x09, {0xF1000040}), 1u) << "an invalid handle still gives 1";
}

TEST_F(BiosEventsTest, OnlyEnabledEventsAreMadeReadyAndReadyIsOneState)
{
    const uint32_t h = result(0xB0, 0x08, {vblankClass, 2, 0x2000, 0});
    sys.bios.deliverEvent(vblankClass, 2);
    EXPECT_EQ(result(0xB0, 0x0B, {h}), 0u) << "opened but not enabled";
    EXPECT_EQ((sys.bios.unmatchedDeliveries[uint64_t(vblankClass) << 16 | 2]), 1u);

    result(0xB0, 0x0C, {h});
    sys.bios.deliverEvent(vblankClass, 2);
    sys.bios.deliverEvent(vblankClass, 2);
    EXPECT_EQ(result(0xB0, 0x0B, {h}), 1u);
    EXPECT_EQ(result(0xB0, 0x0B, {h}), 0u);
    EXPECT_EQ(sys.bios.event(h & 63).delivered, 2u);
    EXPECT_EQ(sys.bios.event(h & 63).consumed, 1u);
    EXPECT_EQ(sys.bios.event(h & 63).tested, 3u);

    sys.bios.deliverEvent(vblankClass, 2);
    result(0xB0, 0x20, {vblankClass, 2});
    EXPECT_EQ(result(0xB0, 0x0B, {h}), 0u) << "withdrawn by UnDeliverEvent";
    result(0xB0, 0x0D, {h});
    result(0xB0, 0x07, {vblankClass, 2});
    EXPECT_EQ(result(0xB0, 0x0B, {h}), 0u) << "disabled";
    EXPECT_EQ(result(0xB0, 0x0B, {0x40}), 0u);

    const auto rows = sys.bios.eventList();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].event.eventClass, vblankClass);
    EXPECT_EQ(rows[0].event.mode, 0x2000u);
}

TEST_F(BiosEventsTest, WaitBudgetsDependOnTheClass)
{
    uint64_t advanced = 0;
    sys.bios.advance = [&](uint32_t cycles, bool withSound) {
        EXPECT_FALSE(withSound);
        advanced += cycles;
    };
    const uint32_t h = result(0xB0, 0x08, {vblankClass, 2, 0x2000, 0});
    result(0xB0, 0x0C, {h});
    EXPECT_EQ(result(0xB0, 0x0A, {h}), 1u);
    // Steps of 1,024 until the budget of 1,129,984 is reached.
    EXPECT_EQ(advanced, 1104u * 1024);
    EXPECT_EQ(sys.bios.event(h & 63).timeouts, 1u);

    advanced = 0;
    const uint32_t card = result(0xB0, 0x08, {0xF0000003, 4, 0x2000, 0});
    result(0xB0, 0x0C, {card});
    EXPECT_EQ(result(0xB0, 0x0A, {card}), 1u);
    EXPECT_EQ(advanced, 67737600u);
    EXPECT_EQ(result(0xB0, 0x0A, {0xF1000040}), 0u);
}

TEST_F(BiosEventsTest, WaitEndsWhenTheEventArrives)
{
    const uint32_t h = result(0xB0, 0x08, {vblankClass, 2, 0x2000, 0});
    result(0xB0, 0x0C, {h});
    uint64_t advanced = 0;
    sys.bios.advance = [&](uint32_t cycles, bool) {
        advanced += cycles;
        if (advanced == 5 * 1024)
            sys.bios.deliverEvent(vblankClass, 2);
    };
    EXPECT_EQ(result(0xB0, 0x0A, {h}), 1u);
    EXPECT_EQ(advanced, 5u * 1024);
    EXPECT_EQ(sys.bios.event(h & 63).consumed, 1u);
    EXPECT_EQ(sys.bios.event(h & 63).timeouts, 0u);
}

TEST_F(BiosEventsTest, AnInterruptedWaitResumesAsOneWait)
{
    const uint32_t h = result(0xB0, 0x08, {vblankClass, 2, 0x2000, 0});
    result(0xB0, 0x0C, {h});
    result(0xB0, 0x19, {0x80100000});
    sys.cpu.cop0[qv::cop0::status] |= 0x401;
    sys.cpu.regs[31] = 0x80010040;
    bool pending = true;
    sys.bios.interruptPending = [&] { return pending; };
    sys.bios.advance = [&](uint32_t, bool) { sys.bios.deliverEvent(vblankClass, 2); };
    sys.cpu.regs[2] = 0x77;
    ASSERT_TRUE(call(0xB0, 0x0A, {h}));
    EXPECT_TRUE(sys.cpu.interruptRequested);
    EXPECT_EQ(sys.cpu.regs[2], 0x77u) << "v0 is left for the call made again";
    EXPECT_EQ(sys.bios.event(h & 63).interruptsLetThrough, 1u);

    sys.cpu.interruptRequested = false;
    pending = false;
    EXPECT_EQ(result(0xB0, 0x0A, {h}), 1u);
    EXPECT_FALSE(sys.cpu.interruptRequested);
    EXPECT_EQ(sys.bios.event(h & 63).waited, 1u);
    EXPECT_EQ(sys.bios.event(h & 63).consumed, 1u);

    sys.cpu.regs[31] = 0x80010080;
    sys.bios.deliverEvent(vblankClass, 2);
    result(0xB0, 0x0A, {h});
    EXPECT_EQ(sys.bios.event(h & 63).waited, 2u);
}

TEST_F(BiosEventsTest, TestEventCountsItsCallers)
{
    for (uint32_t i = 0; i < 70; ++i) {
        sys.cpu.regs[31] = 0x80010000 + 4 * i;
        result(0xB0, 0x0B, {0xF1000000});
    }
    sys.cpu.regs[31] = 0x80010000;
    result(0xB0, 0x0B, {0xF1000000});
    EXPECT_EQ(sys.bios.testEventCallers.size(), 64u);
    EXPECT_EQ(sys.bios.testEventCallers[0x80010000], 2u);
}

} // namespace
