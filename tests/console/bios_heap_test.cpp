#include "bios_fixture.h"

namespace {

using BiosHeapTest = BiosFixture;

TEST_F(BiosHeapTest, AllocationsFollowTheCursorAndFreedBlocksComeBack)
{
    EXPECT_EQ(result(0xA0, 0x33, {16}), 0u) << "no heap yet";
    EXPECT_EQ(result(0xA0, 0x39, {0x80100000, 0x1000}), 0u);
    EXPECT_EQ(result(0xA0, 0x33, {1}), 0x80100000u);
    EXPECT_EQ(result(0xA0, 0x33, {1}), 0x80100008u);
    EXPECT_EQ(result(0xA0, 0x34, {0x80100000}), 0u);
    EXPECT_EQ(result(0xA0, 0x33, {8}), 0x80100000u);
    EXPECT_EQ(result(0xB0, 0x00, {16}), 0x80100010u);
    EXPECT_EQ(result(0xB0, 0x01, {0x80100010}), 0u);
    EXPECT_EQ(result(0xA0, 0x33, {0x1000}), 0u) << "exhausted";
    EXPECT_EQ(result(0xA0, 0x33, {0xFE0}), 0x80100020u) << "exactly the rest";
}

TEST_F(BiosHeapTest, CallocZeroesAndWritesNothingWhenExhausted)
{
    result(0xC0, 0x08, {0x80100000, 0x40});
    for (uint32_t i = 0; i < 0x100; i += 4)
        sys.bus.write32(0x80100000 + i, 0xFFFFFFFF);
    EXPECT_EQ(result(0xA0, 0x37, {3, 5}), 0x80100000u);
    EXPECT_EQ(sys.bus.read8(0x8010000E), 0u);
    EXPECT_EQ(sys.bus.read8(0x8010000F), 0xFFu) << "15 bytes, not the rounded 16";
    EXPECT_EQ(sys.bus.read32(0x80100010), 0xFFFFFFFFu);
    EXPECT_EQ(result(0xA0, 0x37, {8, 8}), 0u);
    EXPECT_EQ(sys.bus.read32(0x80100010), 0xFFFFFFFFu);
}

TEST_F(BiosHeapTest, ReallocCopiesAndFreesTheOldBlock)
{
    result(0xA0, 0x39, {0x80100000, 0x100});
    const uint32_t first = result(0xA0, 0x33, {8});
    sys.bus.write32(first, 0x12345678);
    const uint32_t second = result(0xA0, 0x38, {first, 16});
    EXPECT_EQ(second, 0x80100008u);
    EXPECT_EQ(sys.bus.read32(second), 0x12345678u);
    EXPECT_TRUE(sys.bios.allocations()[0].free);
    EXPECT_EQ(result(0xA0, 0x38, {second, 0x1000}), 0u);
    EXPECT_FALSE(sys.bios.allocations()[1].free) << "the title still holds it";
}

TEST_F(BiosHeapTest, HugeRequestsDoNotWrap)
{
    // A request near 4 GiB rounds past 32 bits; a heap at the top of the address space
    // has start + size past 32 bits too. Neither may make room that is not there.
    result(0xA0, 0x39, {0xFFFFF000, 0x1000});
    EXPECT_EQ(result(0xA0, 0x33, {0xFFFFFFFC}), 0u);
    EXPECT_EQ(result(0xA0, 0x33, {0x1001}), 0u);
    EXPECT_EQ(result(0xA0, 0x33, {0x800}), 0xFFFFF000u);
    EXPECT_EQ(result(0xA0, 0x33, {0x800}), 0xFFFFF800u);
    EXPECT_EQ(result(0xA0, 0x33, {8}), 0u);
    EXPECT_EQ(sys.bios.allocations().size(), 2u);
}

} // namespace
