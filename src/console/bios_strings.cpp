#include <algorithm>
#include <string>

#include "base/ascii_case.h"
#include "console/bios.h"
#include "cpu/bus.h"
#include "cpu/cpu.h"
#include "cpu/registers.h"

namespace qv {

using namespace reg;

namespace {

constexpr uint32_t copyLimit = 1024;
constexpr uint32_t searchLimit = 65536;

// Unsigned bytes subtracted in 32 bits.
uint32_t byteDifference(uint32_t x, uint32_t y)
{
    return x - y;
}

} // namespace

bool Bios::serveStrings(CPU& cpu, uint32_t key)
{
    uint32_t* r = cpu.regs;
    const uint32_t dst = r[a0];
    const uint32_t src = r[a1];
    auto put = [&](uint32_t at, const std::string& s) {
        writeBytes(at, reinterpret_cast<const uint8_t*>(s.c_str()), uint32_t(s.size()) + 1);
    };
    switch (key) {
    case 0xA015:
    case 0xA016: {
        if (dst == 0 || src == 0) {
            r[v0] = 0;
            return true;
        }
        std::string source = readString(src, copyLimit);
        if (key == 0xA016 && source.size() > r[a2])
            source.resize(r[a2]);
        uint32_t end = dst;
        while (bus->read8(end) != 0)
            ++end;
        put(end, source);
        r[v0] = dst;
        return true;
    }
    case 0xA017:
    case 0xA018: {
        if (dst == 0 || src == 0) {
            r[v0] = dst == 0 && src == 0 ? 0 : dst == 0 ? 0xFFFFFFFF : 1;
            return true;
        }
        const uint64_t limit = key == 0xA018 ? r[a2] : UINT64_MAX;
        r[v0] = 0;
        for (uint64_t i = 0; i < limit; ++i) {
            const uint32_t x = bus->read8(dst + uint32_t(i));
            const uint32_t y = bus->read8(src + uint32_t(i));
            if (x != y) {
                r[v0] = byteDifference(x, y);
                break;
            }
            if (x == 0)
                break;
        }
        return true;
    }
    case 0xA019:
        if (dst == 0 || src == 0) {
            r[v0] = 0;
            return true;
        }
        put(dst, readString(src, copyLimit));
        r[v0] = dst;
        return true;
    case 0xA01A: {
        if (dst == 0 || src == 0) {
            r[v0] = 0;
            return true;
        }
        const std::string source = readString(src, copyLimit);
        for (uint32_t i = 0; i < r[a2]; ++i)
            bus->write8(dst + i, i < source.size() ? uint8_t(source[i]) : 0);
        r[v0] = dst;
        return true;
    }
    case 0xA01B: r[v0] = dst == 0 ? 0 : uint32_t(readString(dst, searchLimit).size()); return true;
    case 0xA01C:
    case 0xA01D:
    case 0xA01E:
    case 0xA01F: {
        const char sought = char(src & 0xFF);
        r[v0] = 0;
        if (dst == 0 || sought == 0)
            return true;
        const std::string s = readString(dst, searchLimit);
        const bool last = key == 0xA01D || key == 0xA01F;
        const size_t at = last ? s.rfind(sought) : s.find(sought);
        if (at != std::string::npos)
            r[v0] = dst + uint32_t(at);
        return true;
    }
    // ASCII letters change case; every other value, past a byte's too, comes back as it was.
    case 0xA025: r[v0] = r[a0] < 256 ? uint8_t(toUpperChar(char(r[a0]))) : r[a0]; return true;
    case 0xA026: r[v0] = r[a0] < 256 ? uint8_t(toLowerChar(char(r[a0]))) : r[a0]; return true;
    default: return false;
    }
}

// Read into a host buffer a chunk at a time, so that a guest's count never sizes an
// allocation; the chunks go forwards, or backwards when the destination lies inside
// the source's range, so overlapping ranges come out as with memmove.
void Bios::copyMemory(uint32_t destination, uint32_t source, uint32_t count)
{
    constexpr uint32_t chunk = 4096;
    uint8_t buffer[chunk];
    const uint32_t distance = Bus::maskAddress(destination) - Bus::maskAddress(source);
    const bool backwards = distance != 0 && distance < count;
    uint32_t done = 0;
    while (done < count) {
        const uint32_t n = std::min(chunk, count - done);
        const uint32_t offset = backwards ? count - done - n : done;
        for (uint32_t i = 0; i < n; ++i)
            buffer[i] = uint8_t(bus->read8(source + offset + i));
        writeBytes(destination + offset, buffer, n);
        done += n;
    }
}

void Bios::fillMemory(uint32_t address, uint8_t value, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        bus->write8(address + i, value);
}

bool Bios::serveMemory(CPU& cpu, uint32_t key)
{
    uint32_t* r = cpu.regs;
    switch (key) {
    case 0xA027:
        copyMemory(r[a1], r[a0], r[a2]);
        r[v0] = r[a1];
        return true;
    case 0xA02A:
    case 0xA02C:
        copyMemory(r[a0], r[a1], r[a2]);
        r[v0] = r[a0];
        return true;
    case 0xA028:
        fillMemory(r[a0], 0, r[a1]);
        r[v0] = r[a0];
        return true;
    case 0xA02B:
        fillMemory(r[a0], uint8_t(r[a1]), r[a2]);
        r[v0] = r[a0];
        return true;
    case 0xA029:
    case 0xA02D:
        r[v0] = 0;
        for (uint32_t i = 0; i < r[a2]; ++i) {
            const uint32_t x = bus->read8(r[a0] + i);
            const uint32_t y = bus->read8(r[a1] + i);
            if (x != y) {
                r[v0] = byteDifference(x, y);
                break;
            }
        }
        return true;
    case 0xA02E:
        r[v0] = 0;
        for (uint32_t i = 0; i < r[a2]; ++i) {
            if (bus->read8(r[a0] + i) == (r[a1] & 0xFF)) {
                r[v0] = r[a0] + i;
                break;
            }
        }
        return true;
    default: return false;
    }
}

} // namespace qv
