#include "core/game_edit.h"

#include <cstdio>

#include "base/ascii_case.h"
#include "base/text_utils.h"
#include "console/writer_mark.h"
#include "cpu/bus.h"

namespace qv {

namespace {

bool inMainRam(uint32_t address)
{
    return (address & 0x1FE00000) == 0;
}

bool readHalf(const Bus* bus, uint32_t address, uint16_t& out)
{
    return bus && inMainRam(address) && bus->copyOut(address, &out, 2);
}

// A store the host makes on the title's behalf; a watch on the address sees it as the host's.
void hostStore(Bus* bus, uint32_t address, uint16_t value)
{
    bus->storePc = writerWord(WriterMark::host);
    bus->write16(address, value);
    bus->storePc = 0;
}

} // namespace

void GameEdit::useBus(Bus* next)
{
    if (next == bus)
        return;
    bus = next;
    standing.clear();
}

void GameEdit::write(uint32_t address, uint16_t console, uint16_t ours)
{
    uint16_t held = 0;
    if (!readHalf(bus, address, held)) {
        ++refused;
        return;
    }
    if (held == ours) {
        ++alreadyThere;
        return;
    }
    if (held != console) {
        ++refused;
        return;
    }
    hostStore(bus, address, ours);
    ++stores;
    Standing value;
    value.address = address;
    value.restore = console;
    value.ours = ours;
    standing.push_back(value);
}

void GameEdit::putBack()
{
    if (standing.empty())
        return;
    ++timesLeftStanding;
    for (const Standing& value : standing) {
        uint16_t held = 0;
        const bool readable = readHalf(bus, value.address, held);
        if (readable && held == value.restore)
            continue;
        if (!readable || (held != value.ours && !(value.hasAlternative && held == value.alternative))) {
            ++foundChanged;
            continue;
        }
        hostStore(bus, value.address, value.restore);
        if (bus->writerMap)
            bus->writerMap[(value.address & 0x1FFFFF) >> 2] = writerWord(WriterMark::host);
        ++putBackCount;
    }
    standing.clear();
}

std::string GameEdit::report() const
{
    char text[400];
    std::snprintf(text, sizeof text,
                  "%llu stores, %llu already there, %llu refused (memory held neither the console's value nor "
                  "ours), %llu put back, %llu found changed by the game before they could be; %zu value%s standing",
                  (unsigned long long)stores, (unsigned long long)alreadyThere, (unsigned long long)refused,
                  (unsigned long long)putBackCount, (unsigned long long)foundChanged, standing.size(),
                  standing.size() == 1 ? "" : "s");
    std::string line = text;
    if (timesLeftStanding)
        line += " - the title left a change standing that nothing asked for " + std::to_string(timesLeftStanding) +
                " time" + (timesLeftStanding == 1 ? "" : "s") + ", put back by the host";
    return line;
}

uint8_t parseCameraMode(const std::string& word, bool& known)
{
    const std::string lower = toLower(word);
    known = true;
    if (lower == "advanced")
        return 1;
    if (lower == "advanced_all")
        return 2;
    if (lower == "console" || lower == "game" || lower == "original" || lower.empty())
        return 0;
    known = false;
    return 0;
}

} // namespace qv
