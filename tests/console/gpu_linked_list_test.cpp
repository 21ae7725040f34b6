#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "console/gpu_linked_list.h"
#include "console/system.h"

namespace {

struct ListCase {
    const char* name;
    // (address, word) pairs put in RAM before the walk.
    std::vector<std::pair<uint32_t, uint32_t>> words;
    uint32_t first;
    uint32_t sent;
};

TEST(GpuLinkedListTest, EndsAtBit23AtASelfPointerOrAtThePacketLimit)
{
    const ListCase cases[] = {
        {"end mark", {{0x1000, 0x02FFFFFF}}, 0x1000, 2},
        {"bit 23 alone ends it", {{0x1000, 0x01802000}, {0x2000, 0x01FFFFFF}}, 0x1000, 1},
        {"next packet followed", {{0x1000, 0x01002000}, {0x2000, 0x03FFFFFF}}, 0x1000, 4},
        {"self pointer", {{0x1000, 0x01001000}}, 0x1000, 1},
        {"first in a cached segment", {{0x1000, 0x01001000}}, 0x80001000, 1},
        {"ring of two", {{0x1000, 0x01002000}, {0x2000, 0x01001000}}, 0x1000, 0x20000},
    };
    for (const ListCase& c : cases) {
        const auto machine = std::make_unique<qv::System>();
        for (const auto& [address, word] : c.words)
            machine->bus.write32(address, word);
        const uint64_t before = machine->gpu.counts.gp0Words;
        EXPECT_EQ(qv::sendGpuLinkedList(machine->bus, machine->gpu, c.first), c.sent) << c.name;
        EXPECT_EQ(machine->gpu.counts.gp0Words - before, c.sent) << c.name;
    }
}

} // namespace
