#include <algorithm>
#include <vector>

#include "console/bios.h"
#include "console/disc.h"
#include "console/writer_mark.h"
#include "cpu/bus.h"
#include "cpu/cpu.h"
#include "cpu/registers.h"

namespace qv {

using namespace reg;

namespace {

constexpr uint32_t failed = 0xFFFFFFFF;

} // namespace

bool Bios::validDescriptor(uint32_t fd) const
{
    return fd >= 2 && fd < fileCount && files[fd].open;
}

void Bios::fileOpen(CPU& cpu)
{
    uint32_t* r = cpu.regs;
    const std::string name = readString(r[a0], 1024);
    uint32_t fd = 2;
    while (fd < fileCount && files[fd].open)
        ++fd;
    if (fd == fileCount) {
        r[v0] = failed;
        return;
    }
    FileRecord& f = files[fd];
    if (!stubCard && CardService::isCardPath(name)) {
        f = FileRecord{};
        f.card = true;
        f.name = name;
        f.cardFile.descriptor = int32_t(fd);
        f.open = cards.openFile(name, r[a1], f.cardFile);
        r[v0] = f.open ? fd : failed;
        return;
    }
    const Disc::DirEntry* entry = disc->findFile(name);
    if (!entry) {
        r[v0] = failed;
        return;
    }
    f = FileRecord{};
    f.open = true;
    f.firstSector = entry->firstSector;
    f.size = entry->size;
    f.name = entry->name;
    r[v0] = fd;
}

void Bios::fileRead(CPU& cpu)
{
    uint32_t* r = cpu.regs;
    FileRecord& f = files[r[a0]];
    if (f.card) {
        r[v0] = cards.readFile(f.cardFile, r[a1], r[a2]);
        return;
    }
    const uint32_t n = std::min(r[a2], f.size - std::min(f.position, f.size));
    if (n == 0) {
        r[v0] = 0;
        return;
    }
    std::vector<uint8_t> bytes(n);
    if (!disc->readBytes(f.firstSector, f.position, n, bytes.data())) {
        r[v0] = failed;
        return;
    }
    const uint32_t destination = r[a1];
    writeBytes(destination, bytes.data(), n);
    if (bus->writerMap) {
        for (uint64_t word = destination & ~3u; word < uint64_t(destination) + n; word += 4) {
            uint32_t index = 0;
            if (busWordIndex(uint32_t(word), index))
                bus->writerMap[index] = writerWord(WriterMark::cdrom);
        }
    }
    f.position += n;
    r[v0] = n;
}

bool Bios::serveFiles(CPU& cpu, uint32_t key)
{
    uint32_t* r = cpu.regs;
    const uint32_t fd = r[a0];
    switch (key) {
    case 0xA000: fileOpen(cpu); return true;
    case 0xA001: {
        if (!validDescriptor(fd)) {
            r[v0] = failed;
            return true;
        }
        FileRecord& f = files[fd];
        uint32_t& position = f.card ? f.cardFile.position : f.position;
        const uint32_t size = f.card ? f.cardFile.size : f.size;
        const int64_t base = r[a2] == 0 ? 0 : r[a2] == 1 ? int64_t(position) : int64_t(size);
        const int64_t target = base + int32_t(r[a1]);
        position = uint32_t(target < 0 ? 0 : target);
        r[v0] = position;
        return true;
    }
    case 0xA002:
        if (validDescriptor(fd))
            fileRead(cpu);
        else
            r[v0] = failed;
        return true;
    case 0xA003:
        // Descriptors 0 and 1 are the console's, served with the text output.
        r[v0] = fd < fileCount && files[fd].open && files[fd].card ? cards.writeFile(files[fd].cardFile, r[a1], r[a2])
                                                                   : failed;
        return true;
    case 0xA004: {
        if (!validDescriptor(fd)) {
            r[v0] = failed;
            return true;
        }
        FileRecord& f = files[fd];
        const bool closed = !f.card || cards.closeFile(f.cardFile);
        f.open = false;
        r[v0] = closed ? fd : failed;
        return true;
    }
    default: return false;
    }
}

} // namespace qv
