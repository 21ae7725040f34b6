#include "core/title_memory.h"

#include <cstring>

#include "base/bytes.h"

namespace qv {

namespace {

constexpr uint32_t ramSize = 0x200000;
constexpr uint32_t scratchpadStart = 0x1F800000;
constexpr uint32_t scratchpadSize = 0x400;

// The segment windows folded onto the physical address.
uint32_t maskAddress(uint32_t address)
{
    if (address >= 0x80000000u && address <= 0x9FFFFFFFu)
        return address & 0x7FFFFFFFu;
    if (address >= 0xA0000000u && address <= 0xBFFFFFFFu)
        return address & 0x1FFFFFFFu;
    return address;
}

// The host byte a value of the width starts at, or null when it lies in neither area.
const uint8_t* locate(const TitleMemory& memory, uint32_t address, uint32_t width)
{
    const uint32_t masked = maskAddress(address);
    if (masked < 0x800000u)
        return memory.ram ? memory.ram + ((masked & (ramSize - 1)) & ~(width - 1)) : nullptr;
    if (masked >= scratchpadStart && masked - scratchpadStart + width <= scratchpadSize)
        return memory.scratchpad ? memory.scratchpad + ((masked - scratchpadStart) & ~(width - 1)) : nullptr;
    return nullptr;
}

} // namespace

uint8_t readTitleByte(const TitleMemory& memory, uint32_t address)
{
    const uint8_t* at = locate(memory, address, 1);
    return at ? *at : 0;
}

uint16_t readTitleHalf(const TitleMemory& memory, uint32_t address)
{
    const uint8_t* at = locate(memory, address, 2);
    return at ? le16(at) : 0;
}

uint32_t readTitleWord(const TitleMemory& memory, uint32_t address)
{
    const uint8_t* at = locate(memory, address, 4);
    return at ? le32(at) : 0;
}

bool inTitleMemory(uint32_t address, uint32_t width)
{
    const uint32_t masked = maskAddress(address);
    return masked < 0x800000u || (masked >= scratchpadStart && masked - scratchpadStart + width <= scratchpadSize);
}

bool copyTitleBytes(const TitleMemory& memory, uint32_t address, uint8_t* out, std::size_t count)
{
    const uint32_t masked = maskAddress(address);
    const uint8_t* from = nullptr;
    if (masked < 0x800000u) {
        const uint32_t offset = masked & (ramSize - 1);
        if (count > ramSize - offset)
            return false;
        from = memory.ram ? memory.ram + offset : nullptr;
    } else if (masked >= scratchpadStart && masked - scratchpadStart < scratchpadSize) {
        const uint32_t offset = masked - scratchpadStart;
        if (count > scratchpadSize - offset)
            return false;
        from = memory.scratchpad ? memory.scratchpad + offset : nullptr;
    }
    if (!from)
        return false;
    std::memcpy(out, from, count);
    return true;
}

} // namespace qv
