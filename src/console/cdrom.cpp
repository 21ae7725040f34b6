#include "console/cdrom.h"

namespace qv {

namespace {

// Status port bits of an idle controller: parameter FIFO empty and not full.
constexpr uint8_t idleStatus = 0x18;

} // namespace

CdRom::CdRom(Disc& disc) : disc(&disc)
{
    reset();
}

// The command set and drive arrive with the disc work; until then only the index
// port answers.
uint8_t CdRom::readRegister(uint32_t port)
{
    return port == 0 ? uint8_t(idleStatus | index) : 0;
}

void CdRom::writeRegister(uint32_t port, uint8_t value)
{
    if (port == 0)
        index = value & 3;
}

uint32_t CdRom::dmaRead()
{
    return 0;
}

void CdRom::tick(uint32_t, uint16_t&) {}

void CdRom::reset()
{
    index = 0;
}

void CdRom::openLid()
{
    lid = true;
}

void CdRom::closeLid()
{
    lid = false;
}

void CdRom::connect(Spu* unit, const uint64_t* frames)
{
    spu = unit;
    frameCounter = frames;
}

} // namespace qv
