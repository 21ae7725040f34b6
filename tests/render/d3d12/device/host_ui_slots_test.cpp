#include "render/d3d12/device/host_ui_slots.h"

#include "platform/descriptor_heap_fake.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

constexpr uint64_t cpuStart = 0x10000;
constexpr uint64_t gpuStart = 0x7000000000ull;
constexpr uint32_t increment = 32;

class HostUiSlotsTest : public testing::Test {
protected:
    plat::FakeDescriptorHeap heap{1000000, cpuStart, gpuStart, increment};
    HostUiSlots slots{heap};

    uint64_t cpuOf(uint64_t descriptor) const { return cpuStart + descriptor * increment; }
    uint32_t take()
    {
        uint64_t cpu = 0, gpu = 0;
        EXPECT_TRUE(slots.takeSlot(&cpu, &gpu));
        EXPECT_EQ(gpu - gpuStart, cpu - cpuStart);
        return uint32_t((cpu - cpuStart) / increment - HostUiSlots::firstDescriptor);
    }
    void give(uint32_t slot) { slots.freeSlot(cpuOf(HostUiSlots::firstDescriptor + slot), 0); }
};

TEST_F(HostUiSlotsTest, FirstSlotIsTheTopDescriptorBlock)
{
    uint64_t cpu = 0, gpu = 0;
    ASSERT_TRUE(slots.takeSlot(&cpu, &gpu));
    EXPECT_EQ(cpu, cpuStart + 999744ull * increment);
    EXPECT_EQ(gpu, gpuStart + 999744ull * increment);
}

TEST_F(HostUiSlotsTest, AllSlotsCanBeTakenAndFreed)
{
    for (uint32_t s = 0; s < 256; ++s)
        EXPECT_EQ(take(), s);
    uint64_t cpu = 1, gpu = 2;
    EXPECT_FALSE(slots.takeSlot(&cpu, &gpu));
    EXPECT_EQ(cpu, 1u);
    EXPECT_EQ(gpu, 2u);

    give(17);
    EXPECT_EQ(take(), 17u);
    EXPECT_FALSE(slots.takeSlot(&cpu, &gpu));

    for (uint32_t s = 0; s < 256; ++s)
        give(s);
    EXPECT_EQ(slots.freeSlots().size(), 256u);
    for (uint32_t s = 0; s < 256; ++s)
        EXPECT_EQ(take(), 255 - s);
    EXPECT_FALSE(slots.takeSlot(&cpu, &gpu));
}

TEST_F(HostUiSlotsTest, GivenBackSlotsComeBackLastFirst)
{
    for (int i = 0; i < 12; ++i)
        take();
    give(5);
    give(9);
    EXPECT_EQ(take(), 9u);
    EXPECT_EQ(take(), 5u);
    EXPECT_EQ(take(), 12u);
}

TEST_F(HostUiSlotsTest, IgnoresHandlesOutsideTheSlotsAndSlotsNotOut)
{
    take();
    take();
    slots.freeSlot(cpuOf(999743), 0);
    slots.freeSlot(cpuOf(1000000), 0);
    slots.freeSlot(cpuStart - 1, 0);
    give(7); // never taken
    EXPECT_TRUE(slots.freeSlots().empty());

    give(1);
    give(1); // given back twice
    EXPECT_EQ(slots.freeSlots(), std::vector<uint32_t>{1});
    EXPECT_EQ(take(), 1u);
    EXPECT_EQ(take(), 2u);
}

TEST_F(HostUiSlotsTest, AHandleInsideASlotsDescriptorGivesItBack)
{
    take();
    take();
    slots.freeSlot(cpuOf(HostUiSlots::firstDescriptor + 1) + increment - 1, 0);
    EXPECT_EQ(slots.freeSlots(), std::vector<uint32_t>{1});
}

} // namespace
} // namespace qv
