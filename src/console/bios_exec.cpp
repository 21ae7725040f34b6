#include <vector>

#include "console/bios.h"
#include "console/disc.h"
#include "console/exe_header.h"
#include "cpu/bus.h"
#include "cpu/cpu.h"
#include "cpu/registers.h"

namespace qv {

using namespace reg;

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
    uint32_t fields[ExeHeader::fieldWords];
    for (uint32_t i = 0; i < ExeHeader::fieldWords; ++i)
        fields[i] = bus->read32(r[a0] + 4 * i);
    const ExeHeader header = exeHeaderFromFields(fields);
    // Counted in 64 bits so that a size near 4 GiB cannot wrap the offset.
    if (header.bssAddress != 0)
        for (uint64_t offset = 0; offset < header.bssSize; offset += 4)
            bus->write32(header.bssAddress + uint32_t(offset), 0);
    r[gp] = header.gp;
    if (header.stackAddress != 0)
        r[sp] = r[fp] = header.stackAddress + header.stackSize;
    r[a0] = r[a1];
    r[a1] = r[a2];
    transferTo(cpu, header.entry);
}

void Bios::loadExec(CPU& cpu)
{
    uint32_t* r = cpu.regs;
    std::vector<uint8_t> bytes;
    ExeHeader header;
    if (!disc->readFile(readString(r[a0], 1024), bytes) || !readExeHeader(bytes, header) ||
        !header.textFits(bytes.size())) {
        r[v0] = 0;
        return;
    }
    writeBytes(header.textAddress, bytes.data() + ExeHeader::size, header.textSize);
    const uint32_t stackTop = r[a1] != 0 ? r[a1] + r[a2] : header.stackAddress;
    r[gp] = header.gp;
    if (stackTop != 0)
        r[sp] = r[fp] = stackTop;
    transferTo(cpu, header.entry);
}

} // namespace qv
