#include "console/bios.h"

namespace qv {

Bios::Bios(Bus& bus, Disc& disc) : bus(&bus), disc(&disc), cards(bus) {}

// The calls arrive with the BIOS's own work; until then none is served.
bool Bios::call(CPU&, uint32_t, uint32_t)
{
    return false;
}

bool Bios::enterInterruptAtEpc(CPU&)
{
    return false;
}

void Bios::deliverEvent(uint32_t, uint32_t) {}

void Bios::connect(Gpu* unit, MemoryCard* port1, MemoryCard* port2)
{
    gpu = unit;
    cards.attachCards(port1, port2);
}

} // namespace qv
