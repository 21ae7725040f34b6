#include "render/capture/captured_memory.h"

#include <cstddef>

namespace qv {

namespace {

// The mask of an address's segment: the four user segments and the rest whole, the first
// kernel segment's top bit off, the second's top three.
uint32_t segmentMask(uint32_t address)
{
    switch (address >> 29) {
    case 4: return 0x7FFFFFFF;
    case 5: return 0x1FFFFFFF;
    default: return 0xFFFFFFFF;
    }
}

} // namespace

uint32_t CapturedMemory::word(uint32_t address, uint32_t index) const
{
    if (address == 0)
        return index < list.size() ? list[index] : 0;
    const uint32_t physical = address & segmentMask(address);
    std::size_t at;
    if (physical < 0x800000)
        at = (physical / 4) % mainWords;
    else if (physical >= 0x1F800000 && physical <= 0x1F8003FF)
        at = mainWords + (physical - 0x1F800000) / 4;
    else
        return 0;
    return at < memory.size() ? memory[at] : 0;
}

} // namespace qv
