#include "console/gte.h"

namespace qv {

// The engine's registers and commands arrive with the geometry work; until then it
// holds nothing and every command leaves FLAG clear.

void Gte::reset()
{
    commandSite = {};
    controlWriteSite = {};
}

uint32_t Gte::execute(uint32_t)
{
    return 0;
}

uint32_t Gte::readData(uint32_t) const
{
    return 0;
}

void Gte::writeData(uint32_t, uint32_t) {}

uint32_t Gte::readControl(uint32_t) const
{
    return 0;
}

void Gte::writeControl(uint32_t, uint32_t) {}

} // namespace qv
