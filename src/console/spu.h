#pragma once

#include <cstdint>

namespace qv {

// The sound unit: 16-bit registers at 0x1F801C00..0x1F801FFF, DMA channel 4 and the
// interrupt it raises.
class Spu {
public:
    // Offsets are taken with the mask 0x3FE.
    uint16_t readRegister(uint32_t offset) const;
    void writeRegister(uint32_t offset, uint16_t value);
    // Advances the unit; sets bit 9 of interruptBits when it raises its interrupt.
    void tick(uint32_t cycles, uint16_t& interruptBits);
    void dmaWrite(uint32_t word);
    uint32_t dmaRead();
    // SPUCNT, the control register.
    uint16_t control() const { return registers[0x1AA >> 1]; }

private:
    uint16_t registers[0x200] = {};
};

} // namespace qv
