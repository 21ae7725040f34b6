#include "console/card_service.h"

#include <cctype>

namespace qv {

CardService::CardService(Bus& bus) : bus(&bus) {}

void CardService::attachCards(MemoryCard* port1, MemoryCard* port2)
{
    cards[0] = port1;
    cards[1] = port2;
}

bool CardService::isCardPath(std::string_view path)
{
    if (path.size() < 4 || std::tolower(static_cast<unsigned char>(path[0])) != 'b' ||
        std::tolower(static_cast<unsigned char>(path[1])) != 'u')
        return false;
    size_t at = 2;
    while (at < path.size() && std::isxdigit(static_cast<unsigned char>(path[at])))
        ++at;
    return at > 2 && at < path.size() && path[at] == ':';
}

// Until the cards' own work arrives the service answers as a port with no card: nothing
// is queued, found, opened, read or written.
void CardService::tick(uint32_t) {}
void CardService::vblank() {}
void CardService::buInit() {}
void CardService::initCard(uint32_t) {}
void CardService::startCard() {}
void CardService::stopCard() {}
uint32_t CardService::cardInfo(uint32_t) { return 0; }
uint32_t CardService::cardLoadDir(uint32_t) { return 0; }

uint32_t CardService::setAutoFormat(uint32_t value)
{
    const uint32_t former = autoFormat;
    autoFormat = value;
    return former;
}

uint32_t CardService::cardWriteTest(uint32_t) { return 0; }
uint32_t CardService::cardInfoSubfunc(uint32_t) { return 0; }
uint32_t CardService::cardWrite(uint32_t, uint32_t, uint32_t) { return 0; }
uint32_t CardService::cardRead(uint32_t, uint32_t, uint32_t) { return 0; }
void CardService::newCard() {}
uint32_t CardService::cardChannel() const { return 0; }
uint32_t CardService::cardStatus(uint32_t) const { return 0; }
uint32_t CardService::cardWait(uint32_t) { return 0; }
uint32_t CardService::firstFile(const std::string&, uint32_t) { return 0; }
uint32_t CardService::nextFile(uint32_t) { return 0; }
bool CardService::openFile(const std::string&, uint32_t, CardFile&) { return false; }
uint32_t CardService::readFile(CardFile&, uint32_t, uint32_t) { return 0xFFFFFFFF; }
uint32_t CardService::writeFile(CardFile&, uint32_t, uint32_t) { return 0xFFFFFFFF; }
bool CardService::closeFile(CardFile&) { return true; }

} // namespace qv
