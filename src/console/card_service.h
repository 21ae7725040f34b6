#pragma once

#include <cstdint>

namespace qv {

class Bus;
class MemoryCard;

// The BIOS's memory-card service: the card calls of the title, served on the cards of
// the two ports with the console's timing.
class CardService {
public:
    explicit CardService(Bus& bus);

    void attachCards(MemoryCard* port1, MemoryCard* port2);
    // Runs pending card work by the cycles the title has run.
    void tick(uint32_t cycles);
    // The service's step at every vertical blank.
    void vblank();

private:
    Bus* bus;
    MemoryCard* cards[2] = {};
};

} // namespace qv
