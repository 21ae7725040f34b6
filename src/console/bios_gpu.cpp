#include "console/bios.h"
#include "console/gpu.h"
#include "console/gpu_linked_list.h"
#include "cpu/bus.h"
#include "cpu/cpu.h"
#include "cpu/registers.h"

namespace qv {

using namespace reg;

// A GP0 word read from guest memory, sent with its word tag and where it was read.
void Bios::sendGp0(uint32_t address)
{
    uint32_t index = 0;
    const uint32_t tag = bus->wordTagMap && busWordIndex(address, index) ? bus->wordTagMap[index] : 0;
    gpu->writeGp0(bus->read32(address), tag, address);
}

bool Bios::serveGpu(CPU& cpu, uint32_t key)
{
    if (key < 0xA046 || key > 0xA04D || key == 0xA04C)
        return false;
    uint32_t* r = cpu.regs;
    r[v0] = 0;
    if (!gpu)
        return true;
    switch (key) {
    case 0xA046:
    case 0xA047: {
        const uint32_t width = r[a2];
        const uint32_t height = r[a3];
        const uint32_t source = bus->read32(r[sp] + 16);
        const uint32_t words = (width * height + 1) >> 1;
        if (words == 0)
            return true;
        gpu->writeGp0(0xA0000000, 0, 0);
        gpu->writeGp0(r[a1] << 16 | (r[a0] & 0xFFFF), 0, 0);
        gpu->writeGp0(height << 16 | (width & 0xFFFF), 0, 0);
        for (uint32_t i = 0; i < words; ++i)
            sendGp0(source + 4 * i);
        return true;
    }
    case 0xA048: gpu->writeGp1(r[a0]); return true;
    case 0xA049: gpu->writeGp0(r[a0], 0, 0); return true;
    case 0xA04A:
        for (uint32_t i = 0; i < r[a1]; ++i)
            sendGp0(r[a0] + 4 * i);
        return true;
    case 0xA04B: sendGpuLinkedList(*bus, *gpu, r[a0]); return true;
    case 0xA04D: r[v0] = gpu->readStatus(); return true;
    default: return false;
    }
}

} // namespace qv
