// Turns a statically linked little-endian MIPS ELF into a console executable:
// a 2048-byte "PS-X EXE" header followed by the loaded image, padded to 2048 bytes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/bytes.h"

namespace {

using qv::le16;
using qv::le32;
using qv::putLe32;

struct Segment {
    uint32_t vaddr, offset, fileSize, memSize;
};

[[nodiscard]] bool convert(const std::vector<uint8_t>& elf, std::vector<uint8_t>& exe, std::string& reason)
{
    if (elf.size() < 52 || std::memcmp(elf.data(),
                                       "\x7f"
                                       "ELF",
                                       4) != 0) {
        reason = "the input is not an ELF file";
        return false;
    }
    if (elf[4] != 1 || elf[5] != 1 || le16(&elf[18]) != 8) {
        reason = "the input is not a 32-bit little-endian MIPS ELF file";
        return false;
    }
    const uint32_t entry = le32(&elf[24]);
    const uint32_t phoff = le32(&elf[28]);
    const uint16_t phentsize = le16(&elf[42]);
    const uint16_t phnum = le16(&elf[44]);
    if (phentsize < 32 || uint64_t(phoff) + uint64_t(phentsize) * phnum > elf.size()) {
        reason = "the ELF program headers lie outside the file";
        return false;
    }
    std::vector<Segment> segments;
    for (uint16_t i = 0; i < phnum; ++i) {
        const size_t at = phoff + size_t(i) * phentsize;
        if (le32(&elf[at]) != 1) // PT_LOAD
            continue;
        Segment s{le32(&elf[at + 8]), le32(&elf[at + 4]), le32(&elf[at + 16]), le32(&elf[at + 20])};
        if (uint64_t(s.offset) + s.fileSize > elf.size() || s.fileSize > s.memSize) {
            reason = "an ELF segment lies outside the file";
            return false;
        }
        if (s.memSize)
            segments.push_back(s);
    }
    if (segments.empty()) {
        reason = "the ELF file has nothing to load";
        return false;
    }
    uint32_t low = segments[0].vaddr, high = 0;
    for (const Segment& s : segments) {
        low = std::min(low, s.vaddr);
        high = std::max(high, s.vaddr + s.memSize);
    }
    if (high - low > 0x200000) {
        reason = "the loaded image is larger than the console's RAM";
        return false;
    }
    const uint32_t textSize = (high - low + 2047) & ~2047u;
    exe.assign(2048 + textSize, 0);
    std::memcpy(exe.data(), "PS-X EXE", 8);
    putLe32(&exe[16], entry);
    putLe32(&exe[20], 0); // gp: guests are built without a small-data area
    putLe32(&exe[24], low);
    putLe32(&exe[28], textSize);
    putLe32(&exe[48], 0x801FFFF0); // stack at the top of RAM
    for (const Segment& s : segments)
        std::memcpy(exe.data() + 2048 + (s.vaddr - low), elf.data() + s.offset, s.fileSize);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: qv_psxexe INPUT.elf OUTPUT.exe\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "qv_psxexe: can't open %s\n", argv[1]);
        return 1;
    }
    std::vector<uint8_t> elf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint8_t> exe;
    std::string reason;
    if (!convert(elf, exe, reason)) {
        std::fprintf(stderr, "qv_psxexe: %s: %s\n", argv[1], reason.c_str());
        return 1;
    }
    const std::string temp = std::string(argv[2]) + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(exe.data()), std::streamsize(exe.size()));
        if (!out.flush()) {
            std::fprintf(stderr, "qv_psxexe: can't write %s\n", temp.c_str());
            std::remove(temp.c_str());
            return 1;
        }
    }
    if (std::rename(temp.c_str(), argv[2]) != 0) {
        std::fprintf(stderr, "qv_psxexe: can't rename %s to %s\n", temp.c_str(), argv[2]);
        std::remove(temp.c_str());
        return 1;
    }
    return 0;
}
