#pragma once

#include <cstdint>
#include <functional>

#include "console/card_service.h"

namespace qv {

class Bus;
class CPU;
class Disc;
class Gpu;
class MemoryCard;

// The console's BIOS, served by the host: the A0, B0 and C0 call tables, the kernel's
// tables, events and interrupt chains, and the memory-card service.
class Bios {
public:
    Bios(Bus& bus, Disc& disc);

    // Serves one call; false (no register changed) when the call is not served.
    bool call(CPU& cpu, uint32_t vector, uint32_t function);
    // The interpreter's exception entry; true when the exception was taken.
    bool enterInterruptAtEpc(CPU& cpu);
    void deliverEvent(uint32_t eventClass, uint32_t spec);

    // Wired by the console after construction.
    void connect(Gpu* gpu, MemoryCard* port1, MemoryCard* port2);
    CardService& cardService() { return cards; }

    // The console's clock and interrupt test, installed by the console.
    std::function<void(uint32_t cycles, bool withSound)> advance;
    std::function<bool()> interruptPending;
    // Runs guest code at an address with two arguments and gives its v0; the host
    // installs its call of lifted code.
    std::function<uint32_t(uint32_t address, uint32_t a0, uint32_t a1)> runGuest;
    // Told every pc the BIOS hands control to.
    std::function<void(uint32_t pc)> onTransfer;

private:
    Bus* bus;
    Disc* disc;
    CardService cards;
    Gpu* gpu = nullptr;
};

} // namespace qv
