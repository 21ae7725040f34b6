#include "console/card_service.h"

namespace qv {

CardService::CardService(Bus& bus) : bus(&bus) {}

void CardService::attachCards(MemoryCard* port1, MemoryCard* port2)
{
    cards[0] = port1;
    cards[1] = port2;
}

// The card calls arrive with the memory-card work; until then there is nothing to run.
void CardService::tick(uint32_t) {}

void CardService::vblank() {}

} // namespace qv
