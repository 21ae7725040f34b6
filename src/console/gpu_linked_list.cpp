#include "console/gpu_linked_list.h"

#include "console/gpu.h"
#include "cpu/bus.h"

namespace qv {

namespace {

// Packets are read within the 2 MiB of RAM, word aligned.
constexpr uint32_t addressMask = 0x1FFFFC;
constexpr uint32_t packetLimit = 0x20000;
constexpr uint32_t endOfList = 1u << 23;

} // namespace

uint32_t sendGpuLinkedList(Bus& bus, Gpu& gpu, uint32_t first)
{
    const uint32_t* tags = bus.wordTagMap;
    uint32_t sent = 0;
    uint32_t address = first & addressMask;
    for (uint32_t packet = 0; packet < packetLimit; ++packet) {
        const uint32_t header = bus.read32(address);
        for (uint32_t j = 1; j <= header >> 24; ++j) {
            const uint32_t at = (address + 4 * j) & addressMask;
            gpu.writeGp0(bus.read32(at), tags ? tags[at >> 2] : 0, at);
            ++sent;
        }
        const uint32_t next = header & 0xFFFFFF;
        if ((header & endOfList) || next == address)
            break;
        address = header & addressMask;
    }
    return sent;
}

} // namespace qv
