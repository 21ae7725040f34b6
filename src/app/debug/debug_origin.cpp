// Where a stored word or a program counter came from: the function that holds it and
// whether it was lifted, or the device that stored it.

#include "app/debug/debug_server.h"

#include <cstdio>

#include "console/system.h"
#include "console/writer_mark.h"

namespace qv {

namespace {

// The start of the user area, below which the kernel lives.
constexpr uint32_t userStart = 0x80010000;
// jr ra: a function ends with it and its delay slot.
constexpr uint32_t returnWord = 0x03E00008;
constexpr uint32_t scanWords = 262144;

uint32_t kseg0(uint32_t address)
{
    return Bus::maskAddress(address) | 0x80000000u;
}

} // namespace

uint32_t DebugServer::functionStart(uint32_t address) const
{
    if (!system)
        return 0;
    uint32_t n = kseg0(address) & ~3u;
    // Only RAM is searched: reading the device window would disturb the devices.
    if (n < userStart || (n & 0x7FFFFFFF) >= 0x800000)
        return n;
    for (uint32_t examined = 0; n > userStart + 8 && examined < scanWords; ++examined, n -= 4)
        if (system->bus.read32(n - 8) == returnWord)
            return n;
    return userStart;
}

void DebugServer::describeOrigin(uint32_t value, std::string& text) const
{
    if (!system || value == 0)
        return;
    switch (WriterMark(value)) {
    case WriterMark::host: text += "(the host: the title's change to its game, TitleModule::changeGame)"; return;
    case WriterMark::cdrom: text += "(CD-ROM data, by DMA or FileRead)"; return;
    case WriterMark::mdec15:
    case WriterMark::mdec24: text += "(MDEC output, by DMA)"; return;
    }
    const uint32_t start = functionStart(value);
    char line[64];
    std::snprintf(line, sizeof line, "in func_%08X+%X", start, kseg0(value) - start);
    text += line;
    if (!host.liftedAt)
        return;
    uint32_t firstWord = 0;
    if (host.liftedAt(start, &firstWord) == 1)
        text += system->bus.read32(start) == firstWord ? " [lifted]" : " [lifted, CODE IN RAM DIFFERS]";
    else
        text += " [not lifted]";
}

} // namespace qv
