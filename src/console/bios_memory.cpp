#include "console/bios.h"
#include "cpu/bus.h"

namespace qv {

std::string Bios::readString(uint32_t address, uint32_t limit) const
{
    std::string text;
    for (uint32_t i = 0; i < limit; ++i) {
        const char c = char(bus->read8(address + i));
        if (c == 0)
            break;
        text.push_back(c);
    }
    return text;
}

// One byte at a time, so that every store keeps the bus's per-word maps right.
void Bios::writeBytes(uint32_t address, const uint8_t* bytes, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        bus->write8(address + i, bytes[i]);
}

bool Bios::busWordIndex(uint32_t address, uint32_t& index)
{
    const uint32_t masked = Bus::maskAddress(address);
    if (masked < 0x800000) {
        index = (masked & 0x1FFFFF) >> 2;
        return true;
    }
    if (masked - Bus::scratchpadBase < Bus::scratchpadSize) {
        index = (Bus::ramSize >> 2) + ((masked - Bus::scratchpadBase) >> 2);
        return true;
    }
    return false;
}

} // namespace qv
