#include <gtest/gtest.h>

#include <memory>

#include "console/frame_mark.h"
#include "console/system.h"

namespace {

using qv::System;

class SystemTest : public ::testing::Test {
protected:
    std::unique_ptr<System> machine = std::make_unique<System>();
    System& sys = *machine;
    qv::Bus& bus = sys.bus;
};

TEST_F(SystemTest, InterruptControllerAcknowledgesAndMasks)
{
    sys.interruptStatus = 0x07FF;
    bus.write32(0x1F801070, 0xFFFE);
    EXPECT_EQ(sys.interruptStatus, 0x07FEu);
    EXPECT_EQ(bus.read32(0x1F801070), 0x07FEu);

    bus.write32(0x1F801074, 0xABCD1234);
    EXPECT_EQ(sys.interruptMask, 0x1234u);
    EXPECT_EQ(bus.read32(0x1F801074), 0x1234u);
    EXPECT_TRUE(sys.interruptPending());
    bus.write32(0x1F801074, 0x0001);
    EXPECT_FALSE(sys.interruptPending());
}

TEST_F(SystemTest, NarrowAccessesAreWidenedToTheirWord)
{
    sys.interruptStatus = 0x07FF;
    bus.write8(0x1F801071, 0x04); // the word 0x00000400: acknowledges all but bit 10
    EXPECT_EQ(sys.interruptStatus, 0x0400u);
    EXPECT_EQ(sys.narrowAccesses[0x1F801070], 1u);

    sys.interruptMask = 0x8001;
    EXPECT_EQ(bus.read16(0x1F801076), 0u);
    EXPECT_EQ(bus.read16(0x1F801074), 0x8001u);
    EXPECT_EQ(bus.read8(0x1F801075), 0x80u);
    EXPECT_EQ(sys.narrowAccesses[0x1F801074], 3u);

    bus.write16(0x1F801102, 0x1234); // counter 0's count: the word 0x12340000
    EXPECT_EQ(sys.timers.counters[0].count, 0u);
    bus.write16(0x1F801100, 0x1234);
    EXPECT_EQ(sys.timers.counters[0].count, 0x1234u);
    EXPECT_EQ(sys.strayReads.size() + sys.strayWrites.size(), 0u);
}

TEST_F(SystemTest, EveryDeviceRegisterReachesItsDevice)
{
    // Addresses with a register: none of them is counted as stray.
    const uint32_t mapped[] = {0x1F801000, 0x1F80103C, 0x1F801040, 0x1F801044, 0x1F80104A, 0x1F80105E,
                               0x1F801070, 0x1F801074, 0x1F801080, 0x1F8010F0, 0x1F8010FC, 0x1F801100,
                               0x1F801128, 0x1F801800, 0x1F801803, 0x1F801810, 0x1F801814, 0x1F801820,
                               0x1F801824, 0x1F801C00, 0x1F801DAA, 0x1F801FFE};
    for (uint32_t address : mapped) {
        bus.read32(address);
        bus.read8(address);
    }
    EXPECT_TRUE(sys.strayReads.empty());

    const uint32_t stray[] = {0x1F801060, 0x1F801078, 0x1F801130, 0x1F801804, 0x1F801818, 0x1F801828, 0x1F802000};
    for (uint32_t address : stray) {
        EXPECT_EQ(bus.read32(address), 0u);
        bus.write32(address, 1);
        EXPECT_EQ(sys.strayReads[address], 1u) << std::hex << address;
        EXPECT_EQ(sys.strayWrites[address], 1u) << std::hex << address;
    }
}

TEST_F(SystemTest, RegistersRouteToTheirDevices)
{
    bus.write32(0x1F8010A0, 0x80123456); // DMA channel 2 MADR
    EXPECT_EQ(sys.dma.channels[2].madr, 0x123456u);
    EXPECT_EQ(bus.read32(0x1F8010A0), 0x123456u);
    EXPECT_EQ(bus.read32(0x1F8010F0), 0x07654321u);

    bus.write32(0x1F801118, 0x300); // counter 1 target
    EXPECT_EQ(sys.timers.counters[1].target, 0x300u);
    EXPECT_EQ(bus.read32(0x1F801118), 0x300u);

    bus.write32(0x1F801800, 0x0103); // one byte to index port 0: index 3
    EXPECT_EQ(bus.read8(0x1F801800) & 3, 3u);

    bus.write32(0x1F801810, 0xE1000005); // GP0 draw mode reaches GPUSTAT
    EXPECT_EQ(bus.read32(0x1F801814) & 0x7FF, 5u);

    bus.write32(0x1F80104A, 0x0002); // pad control: select
    EXPECT_EQ(bus.read16(0x1F80104A), 0x0002u);
    EXPECT_EQ(bus.read16(0x1F801044), 5u);
    EXPECT_EQ(sys.serialAccesses, 3u);
    EXPECT_EQ(sys.serialWrites, 1u);
    EXPECT_EQ(sys.serialRegisterAccesses[5], 2u);
    EXPECT_EQ(sys.serialRegisterAccesses[2], 1u);
}

TEST_F(SystemTest, SoundRegistersAreHalfwordsWhateverTheAccessSize)
{
    bus.write32(0x1F801D84, 0x22221111); // reverb output volume left and right
    EXPECT_EQ(sys.spu.readRegister(0x184), 0x1111u);
    EXPECT_EQ(sys.spu.readRegister(0x186), 0x2222u);
    EXPECT_EQ(bus.read32(0x1F801D84), 0x22221111u);

    bus.write8(0x1F801D85, 0xAB);
    EXPECT_EQ(sys.spu.readRegister(0x184), 0xAB11u);
    bus.write8(0x1F801D86, 0xCD);
    EXPECT_EQ(sys.spu.readRegister(0x186), 0x22CDu);
    EXPECT_EQ(bus.read8(0x1F801D85), 0xABu);
    EXPECT_EQ(bus.read16(0x1F801D86), 0x22CDu);
    EXPECT_TRUE(sys.narrowAccesses.empty());
}

TEST_F(SystemTest, VblankCountsTheFrameAndRaisesItsInterruptEvenMasked)
{
    const bool field = sys.gpu.oddField;
    sys.vblank();
    EXPECT_EQ(sys.frameCounter, 1u);
    EXPECT_EQ(sys.interruptStatus & 1, 1u);
    EXPECT_FALSE(sys.interruptPending());
    EXPECT_NE(sys.gpu.oddField, field);
}

TEST_F(SystemTest, VblankComesEveryFrameOfCycles)
{
    // Slices of 128 cycles, as the slice routine runs them; the frame mark starts at 0.
    qv::FrameMark mark;
    std::vector<uint64_t> raisedAt;
    for (uint64_t slice = 0; slice < 3 * 564480 / 128 + 2; ++slice) {
        sys.tick(128, true);
        if (mark.pass(128)) {
            sys.vblank();
            raisedAt.push_back(mark.cycleTotal());
            bus.write32(0x1F801070, ~1u);
        }
    }
    ASSERT_EQ(raisedAt.size(), 4u);
    EXPECT_EQ(raisedAt[0], 128u);
    EXPECT_EQ(raisedAt[1], 564480u);
    EXPECT_EQ(raisedAt[2], 2 * 564480u);
    EXPECT_EQ(raisedAt[3], 3 * 564480u);
    EXPECT_EQ(sys.frameCounter, 4u);
}

TEST_F(SystemTest, PadBytesCompleteInTheTickAndRaiseTheSerialInterrupt)
{
    bus.write16(0x1F80104A, 0x1003);
    bus.write8(0x1F801040, 0x01);
    sys.tick(339, true);
    EXPECT_EQ(sys.interruptStatus & 0x80, 0u);
    sys.tick(1, true);
    EXPECT_EQ(sys.interruptStatus & 0x80, 0x80u);
    EXPECT_EQ(bus.read8(0x1F801040), 0xFFu);
}

TEST(FrameMarkTest, ALongSliceRunsOneFrameAtATime)
{
    qv::FrameMark mark;
    EXPECT_TRUE(mark.pass(100));
    EXPECT_TRUE(mark.pass(3 * 564480)); // past two marks: one frame now
    EXPECT_TRUE(mark.pass(1));          // and the next ones at the following slices
    EXPECT_TRUE(mark.pass(1));
    EXPECT_EQ(mark.nextMark(), 4 * 564480u);
    EXPECT_FALSE(mark.pass(1));
}

} // namespace
