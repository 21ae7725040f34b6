#include "render/capture/captured_memory.h"

#include "render/capture/capture_records.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(CapturedMemoryTest, WordsAreReadThroughTheirSegments)
{
    CapturedMemory memory;
    memory.memory.assign(CapturedMemory::mainWords + CapturedMemory::scratchWords, 0);
    memory.memory[0x1234 / 4] = 0xAABBCCDD;
    memory.memory[CapturedMemory::mainWords + 0x3FC / 4] = 0x11223344;
    memory.list = {7, 8};
    struct Case {
        uint32_t address, index, word;
    };
    const std::vector<Case> cases = {
        {0x80001234, 0, 0xAABBCCDD}, // the first kernel segment
        {0x80201234, 0, 0xAABBCCDD}, // 2 MiB above: the mirror
        {0xA0001234, 0, 0xAABBCCDD}, // the second kernel segment
        {0x00001234, 0, 0xAABBCCDD}, // a user segment
        {0x1F8003FC, 0, 0x11223344}, // the scratchpad's last word
        {0x1F800400, 0, 0},          // past it
        {0x9F8003FC, 0, 0x11223344},
        {0x00800000, 0, 0},
        {0, 1, 8}, // the capture's list
        {0, 2, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(memory.word(c.address, c.index), c.word) << std::hex << c.address;
    EXPECT_EQ(CapturedMemory().word(0x80001234, 0), 0u);
}

TEST(CapturedMemoryTest, RampsInUseAreCounted)
{
    DepthCueHistory history;
    EXPECT_EQ(history.rampCount(), 0);
    history.setups[3].uses = 1;
    history.setups[15].uses = 1ull << 40;
    EXPECT_EQ(history.rampCount(), 2);
}

} // namespace
} // namespace qv
