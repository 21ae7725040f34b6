#include "console/spu.h"

namespace qv {

// Voices, reverb and the sound RAM arrive with the sound work; until then the unit is
// a plain register file.
uint16_t Spu::readRegister(uint32_t offset) const
{
    return registers[(offset & 0x3FE) >> 1];
}

void Spu::writeRegister(uint32_t offset, uint16_t value)
{
    registers[(offset & 0x3FE) >> 1] = value;
}

void Spu::tick(uint32_t, uint16_t&) {}

void Spu::dmaWrite(uint32_t) {}

uint32_t Spu::dmaRead()
{
    return 0;
}

} // namespace qv
