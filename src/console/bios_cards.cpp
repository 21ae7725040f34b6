#include <string>

#include "console/bios.h"
#include "cpu/cpu.h"
#include "cpu/registers.h"

namespace qv {

using namespace reg;

namespace {

constexpr uint32_t cardEventClass = 0xF0000011;
constexpr uint32_t cardHardwareEventClass = 0xF4000001;
constexpr uint32_t noCardSpec = 0x100;

} // namespace

bool Bios::serveStubCard(CPU& cpu, uint32_t key, bool& served)
{
    uint32_t* r = cpu.regs;
    switch (key) {
    case 0xA070:
    case 0xB04A:
    case 0xB04B:
    case 0xB04C:
        r[v0] = 0;
        served = true;
        return true;
    case 0xA0AB:
    case 0xA0AC:
        // The stub card answers as a port without a card.
        deliverEvent(cardEventClass, noCardSpec);
        deliverEvent(cardHardwareEventClass, noCardSpec);
        r[v0] = 1;
        served = true;
        return true;
    case 0xA0AD:
        r[v0] = 1;
        served = true;
        return true;
    case 0xA0AF:
    case 0xB042:
    case 0xB043:
    case 0xB045:
    case 0xB04D:
    case 0xB04E:
    case 0xB04F:
    case 0xB050:
    case 0xB058:
    case 0xB05C:
    case 0xB05D: served = false; return true;
    default: return false;
    }
}

bool Bios::serveCard(CPU& cpu, uint32_t key)
{
    uint32_t* r = cpu.regs;
    switch (key) {
    case 0xA070:
        cards.buInit();
        r[v0] = 0;
        return true;
    case 0xA0AB: r[v0] = cards.cardInfo(r[a0]); return true;
    case 0xA0AC: r[v0] = cards.cardLoadDir(r[a0]); return true;
    case 0xA0AD: r[v0] = cards.setAutoFormat(r[a0]); return true;
    case 0xA0AF: r[v0] = cards.cardWriteTest(r[a0]); return true;
    case 0xB042: {
        const std::string name = readString(r[a0], 1024);
        r[v0] = CardService::isCardPath(name) ? cards.firstFile(name, r[a1]) : 0;
        return true;
    }
    case 0xB043: r[v0] = cards.nextFile(r[a0]); return true;
    case 0xB045: {
        const std::string name = readString(r[a0], 1024);
        r[v0] = CardService::isCardPath(name) && cards.eraseFile(name) ? 1 : 0;
        return true;
    }
    case 0xB04A:
        cards.initCard(r[a0]);
        r[v0] = 0;
        return true;
    case 0xB04B:
        cards.startCard();
        r[v0] = 1;
        return true;
    case 0xB04C:
        cards.stopCard();
        r[v0] = 1;
        return true;
    case 0xB04D: r[v0] = cards.cardInfoSubfunc(r[a0]); return true;
    case 0xB04E: r[v0] = cards.cardWrite(r[a0], r[a1], r[a2]); return true;
    case 0xB04F: r[v0] = cards.cardRead(r[a0], r[a1], r[a2]); return true;
    case 0xB050:
        cards.newCard();
        r[v0] = 0;
        return true;
    case 0xB058: r[v0] = cards.cardChannel(); return true;
    case 0xB05C: r[v0] = r[a0] < 2 ? cards.cardStatus(r[a0]) : 0; return true;
    case 0xB05D: r[v0] = cards.cardWait(r[a0]); return true;
    default: return false;
    }
}

} // namespace qv
