#include "console/bios.h"
#include "cpu/bus.h"
#include "cpu/cpu.h"
#include "cpu/registers.h"

namespace qv {

using namespace reg;

// The rounding and the room test are done in 64 bits, so that neither a request near
// 4 GiB nor a heap at the top of the address space can wrap them.
uint32_t Bios::malloc(uint32_t request)
{
    if (heapSize == 0)
        return 0;
    const uint64_t raised = (uint64_t(request) + 7) & ~uint64_t(7);
    for (Allocation& a : heapRecords) {
        if (a.free && a.size >= raised) {
            a.free = false;
            return a.address;
        }
    }
    if (uint64_t(heapStart) + heapSize < heapCursor + raised)
        return 0;
    heapRecords.push_back({uint32_t(heapCursor), uint32_t(raised), false});
    heapCursor += raised;
    return heapRecords.back().address;
}

void Bios::freeAt(uint32_t address)
{
    for (Allocation& a : heapRecords) {
        if (a.address == address) {
            a.free = true;
            return;
        }
    }
}

bool Bios::serveHeap(CPU& cpu, uint32_t key)
{
    uint32_t* r = cpu.regs;
    switch (key) {
    case 0xA039:
    case 0xC008:
        heapStart = heapCursor = r[a0];
        heapSize = r[a1];
        heapRecords.clear();
        r[v0] = 0;
        return true;
    case 0xA033:
    case 0xB000: r[v0] = malloc(r[a0]); return true;
    case 0xA034:
    case 0xB001:
        freeAt(r[a0]);
        r[v0] = 0;
        return true;
    case 0xA037: {
        const uint32_t total = r[a0] * r[a1];
        const uint32_t address = malloc(total);
        if (address != 0)
            fillMemory(address, 0, total);
        r[v0] = address;
        return true;
    }
    case 0xA038: {
        const uint32_t old = r[a0];
        const uint32_t size = r[a1];
        const uint32_t address = malloc(size);
        if (address != 0 && old != 0) {
            for (uint32_t i = 0; i < size; ++i)
                bus->write8(address + i, bus->read8(old + i));
            freeAt(old);
        }
        r[v0] = address;
        return true;
    }
    default: return false;
    }
}

} // namespace qv
