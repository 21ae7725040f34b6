#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "console/system.h"

namespace {

constexpr uint32_t madr = 0x0, bcr = 0x4, chcr = 0x8;

class DmaTest : public ::testing::Test {
protected:
    void writeChannel(uint32_t channel, uint32_t reg, uint32_t value)
    {
        bus.write32(0x1F801080 + channel * 0x10 + reg, value);
    }
    uint32_t readChannel(uint32_t channel, uint32_t reg) { return bus.read32(0x1F801080 + channel * 0x10 + reg); }
    uint32_t dicr() { return bus.read32(0x1F8010F4); }

    std::unique_ptr<qv::System> machine = std::make_unique<qv::System>();
    qv::System& sys = *machine;
    qv::Bus& bus = sys.bus;
};

TEST_F(DmaTest, OrderingTableClearLinksEntriesDownward)
{
    writeChannel(6, madr, 0x80100000);
    writeChannel(6, bcr, 4);
    writeChannel(6, chcr, 0x11000002);
    EXPECT_EQ(bus.read32(0x100000), 0x000FFFFCu);
    EXPECT_EQ(bus.read32(0x0FFFFC), 0x000FFFF8u);
    EXPECT_EQ(bus.read32(0x0FFFF8), 0x000FFFF4u);
    EXPECT_EQ(bus.read32(0x0FFFF4), 0x00FFFFFFu);
    EXPECT_EQ(bus.read32(0x0FFFF0), 0u);
    EXPECT_EQ(readChannel(6, chcr), 0x00000002u); // start and trigger cleared

    writeChannel(6, madr, 0x200);
    writeChannel(6, bcr, 1);
    writeChannel(6, chcr, 0x11000002);
    EXPECT_EQ(bus.read32(0x200), 0x00FFFFFFu);
    EXPECT_EQ(bus.read32(0x1FC), 0u);
}

TEST_F(DmaTest, StartWaitsForTriggerOrSyncMode)
{
    writeChannel(6, madr, 0x300);
    writeChannel(6, bcr, 2);
    writeChannel(6, chcr, 0x01000002); // start without trigger in sync mode 0
    EXPECT_EQ(bus.read32(0x300), 0u);
    EXPECT_EQ(readChannel(6, chcr), 0x01000002u);
    writeChannel(6, chcr, 0x11000002);
    EXPECT_EQ(bus.read32(0x300), 0x2FCu);

    // The sound unit's channel starts untriggered once its control asks for DMA.
    writeChannel(4, bcr, 0x00010010);
    writeChannel(4, chcr, 0x01000201);
    EXPECT_EQ(readChannel(4, chcr), 0x00000201u); // sync mode 1 starts at once
    writeChannel(4, chcr, 0x01000001);
    EXPECT_EQ(readChannel(4, chcr), 0x01000001u);
    bus.write16(0x1F801DAA, 0x0020);
    writeChannel(4, chcr, 0x01000001);
    EXPECT_EQ(readChannel(4, chcr), 0x00000001u);
}

TEST_F(DmaTest, GpuLinkedListSendsEveryNodesWordsInOrder)
{
    // Three nodes: one word, an empty node, one word with the end marker.
    bus.write32(0x1000, 0x01002000);
    bus.write32(0x1004, 0xE1000003);
    bus.write32(0x2000, 0x00003000);
    bus.write32(0x3000, 0x01FFFFFF);
    bus.write32(0x3004, 0xE1000007);
    const uint64_t before = sys.gpu.counts.gp0Words;
    writeChannel(2, madr, 0x1000);
    writeChannel(2, chcr, 0x01000401);
    EXPECT_EQ(sys.gpu.counts.gp0Words - before, 2u);
    EXPECT_EQ(sys.gpu.readStatus() & 0x7FF, 7u);
    EXPECT_EQ(sys.dma.countdown[2], 256u);
}

TEST_F(DmaTest, LinkedListEndsAtANodePointingAtItselfOrAfterTheNodeLimit)
{
    bus.write32(0x1000, 0x01001000); // points at itself
    bus.write32(0x1004, 0xE1000001);
    const uint64_t before = sys.gpu.counts.gp0Words;
    writeChannel(2, madr, 0x1000);
    writeChannel(2, chcr, 0x01000401);
    EXPECT_EQ(sys.gpu.counts.gp0Words - before, 1u);

    bus.write32(0x4000, 0x00005000); // two empty nodes in a ring
    bus.write32(0x5000, 0x00004000);
    const uint64_t transfers = sys.dma.counts.transfers;
    writeChannel(2, madr, 0x4000);
    writeChannel(2, chcr, 0x01000401);
    EXPECT_EQ(sys.dma.counts.transfers, transfers + 1);
    EXPECT_EQ(readChannel(2, chcr), 0x00000401u);
}

TEST_F(DmaTest, GpuBlockTransferFromRam)
{
    for (uint32_t i = 0; i < 4; ++i)
        bus.write32(0x800 + 4 * i, 0xE1000000 + i);
    const uint64_t before = sys.gpu.counts.gp0Words;
    writeChannel(2, madr, 0x800);
    writeChannel(2, bcr, 0x00020002); // two blocks of two words
    writeChannel(2, chcr, 0x01000201);
    EXPECT_EQ(sys.gpu.counts.gp0Words - before, 4u);
    EXPECT_EQ(sys.gpu.readStatus() & 0x7FF, 3u);
}

TEST_F(DmaTest, CdromTransferIsLoggedAndMarksItsWriters)
{
    std::vector<uint32_t> writers(qv::Bus::mapWords, 0);
    bus.writerMap = writers.data();
    bus.write32(0x2000, 0xFFFFFFFF);
    writeChannel(3, madr, 0x2000);
    writeChannel(3, bcr, 0x00010004);
    writeChannel(3, chcr, 0x11000000);
    ASSERT_EQ(sys.dma.cdLog.size(), 1u);
    EXPECT_EQ(sys.dma.cdLog[0].address, 0x2000u);
    EXPECT_EQ(sys.dma.cdLog[0].words, 4u);
    EXPECT_EQ(writers[0x2000 >> 2], uint32_t(-13));
    EXPECT_EQ(writers[(0x200C) >> 2], uint32_t(-13));
    EXPECT_EQ(writers[(0x2010) >> 2], 0u);
    for (int i = 0; i < 10; ++i)
        writeChannel(3, chcr, 0x11000000);
    EXPECT_EQ(sys.dma.cdLog.size(), 8u);
}

TEST_F(DmaTest, InterruptControlRegisterFlagsAndMaster)
{
    bus.write32(0x1F8010F4, 0xFFFFFFFF);
    EXPECT_EQ(dicr(), 0x80FF803Fu);      // flags cleared by the ones written, master from bit 15
    bus.write32(0x1F8010F4, 0x00840000); // enable channel 2, master enable, force off
    EXPECT_EQ(dicr(), 0x00840000u);

    sys.dma.dicr |= 0x7F000000;
    EXPECT_EQ(dicr() >> 31, 1u);         // channel 2's flag is enabled
    bus.write32(0x1F8010F4, 0x04840000); // acknowledge channel 2 only
    EXPECT_EQ(dicr(), 0x7B840000u);
    EXPECT_EQ(sys.dma.dicr >> 31, 0u); // the master bit is never stored
}

TEST_F(DmaTest, CompletionWaitsByTheTransfersLength)
{
    bus.write32(0x1F8010F4, 0x00C00000); // channel 6 enabled, master enable
    writeChannel(6, madr, 0x1000);
    writeChannel(6, bcr, 10);
    writeChannel(6, chcr, 0x11000002);
    sys.tick(255, false);
    EXPECT_EQ(sys.interruptStatus & 0x08, 0u);
    EXPECT_EQ(dicr() & 0x40000000, 0u);
    sys.tick(1, false);
    EXPECT_EQ(dicr() & 0x40000000, 0x40000000u);
    EXPECT_EQ(sys.interruptStatus & 0x08, 0x08u);
    EXPECT_EQ(sys.dma.counts.flagged[6], 1u);

    sys.interruptStatus = 0;
    writeChannel(6, bcr, 20000);
    writeChannel(6, chcr, 0x11000002);
    EXPECT_EQ(sys.dma.countdown[6], 30000u);
    sys.tick(29999, false);
    EXPECT_EQ(sys.interruptStatus & 0x08, 0u);
    sys.tick(5000, false);
    EXPECT_EQ(sys.interruptStatus & 0x08, 0x08u);

    // A channel whose interrupt is not enabled completes without its flag.
    sys.interruptStatus = 0;
    writeChannel(2, bcr, 1);
    writeChannel(2, chcr, 0x11000000);
    sys.tick(256, false);
    EXPECT_EQ(sys.interruptStatus, 0u);
    EXPECT_EQ(dicr() & 0x04000000, 0u);
    EXPECT_EQ(sys.dma.counts.notEnabled[2], 1u);
}

TEST_F(DmaTest, FlagWithoutMasterEnableRaisesNothing)
{
    bus.write32(0x1F8010F4, 0x00400000); // channel 6 enabled, master off
    writeChannel(6, bcr, 1);
    writeChannel(6, chcr, 0x11000002);
    sys.tick(256, false);
    EXPECT_EQ(dicr(), 0x40400000u);
    EXPECT_EQ(sys.interruptStatus, 0u);
    EXPECT_EQ(sys.dma.counts.noInterrupt[6], 1u);
}

} // namespace
