#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "cpu/bus.h"
#include "cpu/io_devices.h"

namespace {

using qv::Bus;

struct Seen {
    int calls = 0;
    uint32_t address = 0;
    uint32_t value = 0;
    uint8_t size = 0;
};

void noteWatch(void* user, uint32_t address, uint32_t value, uint8_t size)
{
    auto* seen = static_cast<Seen*>(user);
    ++seen->calls;
    seen->address = address;
    seen->value = value;
    seen->size = size;
}

TEST(BusTest, SegmentsAndMirrorsReachTheSameRam)
{
    Bus bus;
    bus.write32(0x80001000, 0x11223344);
    for (uint32_t alias :
         {0x00001000u, 0x80001000u, 0xA0001000u, 0x00201000u, 0x00401000u, 0x00601000u, 0x80601000u, 0xA0201000u})
        EXPECT_EQ(bus.read32(alias), 0x11223344u) << std::hex << alias;
    EXPECT_EQ(bus.read8(0xA0001001), 0x33u);
    EXPECT_EQ(bus.read16(0x80001001), 0x2233u); // odd address: no alignment needed
    EXPECT_EQ(bus.unmappedReads, 0u);
}

TEST(BusTest, AccessesAtTheEndOfRamWrapToItsStart)
{
    Bus bus;
    bus.write8(0x801FFFFE, 0xAA);
    bus.write8(0x801FFFFF, 0xBB);
    bus.write8(0x80000000, 0xCC);
    bus.write8(0x80000001, 0xDD);
    EXPECT_EQ(bus.read32(0x801FFFFE), 0xDDCCBBAAu);
    EXPECT_EQ(bus.read16(0x001FFFFF), 0xCCBBu);

    bus.write32(0x801FFFFF, 0x04030201);
    EXPECT_EQ(bus.ram[0x1FFFFF], 0x01);
    EXPECT_EQ(bus.ram[0x000000], 0x02);
    EXPECT_EQ(bus.ram[0x000002], 0x04);
}

TEST(BusTest, ScratchpadHoldsItsKilobyteAndNothingPastIt)
{
    Bus bus;
    bus.write32(0x1F800000, 0xCAFEBABE);
    bus.write16(0x9F8003FE, 0x1234); // KSEG0 mask leaves 0x1F8003FE
    EXPECT_EQ(bus.read32(0x1F800000), 0xCAFEBABEu);
    EXPECT_EQ(bus.read16(0x1F8003FE), 0x1234u);
    EXPECT_EQ(bus.scratchpad[0], 0xBE);

    EXPECT_EQ(bus.read32(0x1F8003FE), 0u); // runs past the end
    EXPECT_EQ(bus.unmappedReads, 1u);
    EXPECT_EQ(bus.lastUnmappedAddress, 0x1F8003FEu);
    EXPECT_EQ(bus.misalignedAccesses, 1u);
    bus.write16(0x1F800001, 0);
    EXPECT_EQ(bus.misalignedAccesses, 2u);
}

TEST(BusTest, DeviceWindowGoesToTheHandlers)
{
    Bus bus;
    bus.write32(0x1F801810, 5); // no handler yet: dropped, not counted
    EXPECT_EQ(bus.read32(0x1F801814), 0u);
    EXPECT_EQ(bus.unmappedReads + bus.unmappedWrites, 0u);

    struct Recorder : qv::IoDevices {
        std::vector<std::array<uint32_t, 3>> writes;
        std::vector<std::array<uint32_t, 2>> reads;
        uint32_t readDevice(uint32_t address, uint32_t size) override
        {
            reads.push_back({address, size});
            return 0x5A5A5A5Au;
        }
        void writeDevice(uint32_t address, uint32_t value, uint32_t size) override
        {
            writes.push_back({address, value, size});
        }
    } devices;
    auto& reads = devices.reads;
    auto& writes = devices.writes;
    bus.setIoHandlers(&devices);
    EXPECT_EQ(bus.read16(0xBF801814), 0x5A5A5A5Au);
    bus.write8(0x1F802FFF, 0x1FF);
    bus.write32(0xBF801000, 7);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0], (std::array<uint32_t, 2>{0x1F801814, 2}));
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0], (std::array<uint32_t, 3>{0x1F802FFF, 0xFF, 1}));
    EXPECT_EQ(writes[1], (std::array<uint32_t, 3>{0x1F801000, 7, 4}));
}

TEST(BusTest, UnmappedAccessesAreCountedExceptCacheControl)
{
    Bus bus;
    bus.write32(0xFFFE0130, 0x804);
    EXPECT_EQ(bus.read32(0xFFFE0130), 0u);
    EXPECT_EQ(bus.unmappedWrites + bus.unmappedReads, 0u);

    bus.write32(0xBFC00000, 1);
    EXPECT_EQ(bus.unmappedWrites, 1u);
    EXPECT_EQ(bus.lastUnmappedAddress, 0x1FC00000u);
    EXPECT_EQ(bus.read8(0x1F000000), 0u);
    EXPECT_EQ(bus.unmappedReads, 1u);
    EXPECT_EQ(bus.lastUnmappedAddress, 0x1F000000u);
}

TEST(BusTest, WriteLogKeepsEveryStoreAsCalled)
{
    Bus bus;
    std::vector<qv::BusWrite> log;
    bus.writeLog = &log;
    bus.write8(0x80000010, 0x1234);
    bus.write16(0xA0000020, 0xABCDEF);
    bus.write32(0xBFC00000, 0xFFFFFFFF); // unmapped stores are logged too
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].address, 0x80000010u);
    EXPECT_EQ(log[0].value, 0x34u);
    EXPECT_EQ(log[0].size, 1);
    EXPECT_EQ(log[1].address, 0xA0000020u);
    EXPECT_EQ(log[1].value, 0xCDEFu);
    EXPECT_EQ(log[2].size, 4);
}

TEST(BusTest, StoresClearTheTagOfTheWordTheyTouch)
{
    Bus bus;
    std::vector<uint32_t> tags(Bus::mapWords, 7);
    std::vector<uint32_t> writers(Bus::mapWords, 9);
    bus.wordTagMap = tags.data();
    bus.writerMap = writers.data();

    bus.write8(0x80000103, 1);
    EXPECT_EQ(tags[0x40], 0u);
    EXPECT_EQ(tags[0x41], 7u);
    bus.write32(0x00600200, 1); // a mirror: the word of RAM offset 0x200
    EXPECT_EQ(tags[0x80], 0u);
    bus.write16(0x1F800008, 1);
    EXPECT_EQ(tags[0x80002], 0u);
    bus.write32(0x801FFFFE, 0); // wraps: both words lose their tag
    EXPECT_EQ(tags[0x7FFFF], 0u);
    EXPECT_EQ(tags[0], 0u);
    EXPECT_EQ(tags[1], 7u);

    bus.read32(0x80000200); // loads never touch the maps
    EXPECT_EQ(std::count(writers.begin(), writers.end(), 9u), std::ptrdiff_t(Bus::mapWords));
}

TEST(BusTest, WatchSeesStoresInItsRangeAfterTheyHappen)
{
    Bus bus;
    Seen seen;
    bus.setWatch(0x100, 4, noteWatch, &seen);
    bus.write8(0x80000103, 0x77);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.address, 0x80000103u);
    EXPECT_EQ(seen.size, 1);
    bus.write32(0x80000104, 1);
    EXPECT_EQ(seen.calls, 1);

    bus.setWatch(0x1F800010, 8, noteWatch, &seen); // outside RAM the masked address counts
    bus.write16(0x9F800012, 0xBEEF);
    EXPECT_EQ(seen.calls, 2);
    EXPECT_EQ(seen.value, 0xBEEFu);

    bus.setWatch(0x100, 0, noteWatch, &seen);
    bus.write8(0x80000100, 1);
    EXPECT_EQ(seen.calls, 2);
}

TEST(BusTest, CopiesInAndOutStayInsideTheirMemory)
{
    Bus bus;
    const uint8_t bytes[4] = {1, 2, 3, 4};
    EXPECT_TRUE(bus.copyIn(0x80010000, bytes, 4));
    EXPECT_EQ(bus.read32(0x00010000), 0x04030201u);
    EXPECT_FALSE(bus.copyIn(0x801FFFFE, bytes, 4));
    EXPECT_FALSE(bus.copyIn(0x1F800000, bytes, 4));
    EXPECT_EQ(bus.ram[0x1FFFFE], 0);

    uint8_t out[4] = {};
    EXPECT_TRUE(bus.copyOut(0xA0010000, out, 4));
    EXPECT_EQ(out[3], 4);
    bus.write32(0x1F8003FC, 0xA1B2C3D4);
    EXPECT_TRUE(bus.copyOut(0x1F8003FC, out, 4));
    EXPECT_EQ(out[0], 0xD4);
    EXPECT_FALSE(bus.copyOut(0x1F8003FE, out, 4));
    EXPECT_FALSE(bus.copyOut(0x801FFFFE, out, 4));
    EXPECT_FALSE(bus.copyOut(0xBFC00000, out, 4));
}

} // namespace
