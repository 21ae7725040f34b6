#include <string>

#include "console/bios.h"
#include "cpu/bus.h"

namespace qv {

namespace {

constexpr uint32_t jrRa = 0x03E00008;
constexpr uint32_t deviceTable = 0x6EE0;
constexpr uint32_t deviceTableSize = 800;
constexpr uint32_t deviceEntrySize = 80;
constexpr uint32_t deviceStrings = 0x7200;

struct Device {
    const char* name;
    uint32_t flags;
    uint32_t blockSize;
    const char* description;
};

constexpr Device devices[] = {
    {"tty", 3, 1, "CONSOLE"},
    {"cdrom", 0x14, 2048, "CD-ROM"},
    {"bu", 0x14, 128, "MEMORY CARD"},
};

} // namespace

void Bios::initKernelTables()
{
    // A plain return at each vector, for the calls the BIOS does not serve.
    for (uint32_t vector : {0x80u, 0xA0u, 0xB0u, 0xC0u, 0x80000080u}) {
        bus->write32(vector, jrRa);
        bus->write32(vector + 4, 0);
    }
    bus->write32(0x0100, 0);
    bus->write32(0x0104, 0);
    if (stubCard)
        return;
    bus->write32(0x0150, deviceTable);
    bus->write32(0x0154, deviceTableSize);
    for (uint32_t offset = 0; offset < deviceTableSize; offset += 4)
        bus->write32(deviceTable + offset, 0);
    uint32_t text = deviceStrings;
    auto place = [&](const char* s) {
        const std::string value = s;
        writeBytes(text, reinterpret_cast<const uint8_t*>(value.c_str()), uint32_t(value.size()) + 1);
        const uint32_t at = text;
        text += (uint32_t(value.size()) + 4) & ~3u;
        return at;
    };
    uint32_t entry = deviceTable;
    for (const Device& d : devices) {
        const uint32_t name = place(d.name);
        const uint32_t description = place(d.description);
        bus->write32(entry + 0, name);
        bus->write32(entry + 4, d.flags);
        bus->write32(entry + 8, d.blockSize);
        bus->write32(entry + 12, description);
        entry += deviceEntrySize;
    }
}

} // namespace qv
