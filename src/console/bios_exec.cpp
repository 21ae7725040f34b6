#include <cstring>
#include <vector>

#include "console/bios.h"
#include "console/bios_regs.h"
#include "console/disc.h"
#include "cpu/bus.h"
#include "cpu/cpu.h"

namespace qv {

using namespace reg;

namespace {

constexpr uint32_t exeHeaderSize = 2048;

uint32_t fileWord(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

} // namespace

void Bios::transferTo(CPU& cpu, uint32_t entry)
{
    cpu.pc = entry;
    cpu.nextPc = entry + 4;
    cpu.jumpRequested = true;
    if (onTransfer)
        onTransfer(entry);
}

void Bios::exec(CPU& cpu)
{
    uint32_t* r = cpu.regs;
    const uint32_t header = r[a0];
    const uint32_t entry = bus->read32(header + 0x00);
    const uint32_t gpValue = bus->read32(header + 0x04);
    const uint32_t bssAddress = bus->read32(header + 0x18);
    const uint32_t bssSize = bus->read32(header + 0x1C);
    const uint32_t stackAddress = bus->read32(header + 0x20);
    const uint32_t stackSize = bus->read32(header + 0x24);
    // Counted in 64 bits so that a size near 4 GiB cannot wrap the offset.
    if (bssAddress != 0)
        for (uint64_t offset = 0; offset < bssSize; offset += 4)
            bus->write32(bssAddress + uint32_t(offset), 0);
    r[gp] = gpValue;
    if (stackAddress != 0)
        r[sp] = r[fp] = stackAddress + stackSize;
    r[a0] = r[a1];
    r[a1] = r[a2];
    transferTo(cpu, entry);
}

void Bios::loadExec(CPU& cpu)
{
    uint32_t* r = cpu.regs;
    std::vector<uint8_t> bytes;
    if (!disc->readFile(readString(r[a0], 1024), bytes) || bytes.size() < exeHeaderSize ||
        std::memcmp(bytes.data(), "PS-X EXE", 8) != 0) {
        r[v0] = 0;
        return;
    }
    const uint32_t entry = fileWord(bytes, 0x10);
    const uint32_t gpValue = fileWord(bytes, 0x14);
    const uint32_t textAddress = fileWord(bytes, 0x18);
    const uint32_t textSize = fileWord(bytes, 0x1C);
    const uint32_t stackAddress = fileWord(bytes, 0x30);
    // In 64 bits: a text size near 4 GiB must not wrap past the test.
    if (uint64_t(exeHeaderSize) + textSize > bytes.size()) {
        r[v0] = 0;
        return;
    }
    writeBytes(textAddress, bytes.data() + exeHeaderSize, textSize);
    const uint32_t stackTop = r[a1] != 0 ? r[a1] + r[a2] : stackAddress;
    r[gp] = gpValue;
    if (stackTop != 0)
        r[sp] = r[fp] = stackTop;
    transferTo(cpu, entry);
}

} // namespace qv
