#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qv::test {

// Builds small ZIP archives byte by byte, so tests can bend single fields.
struct ZipEntry {
    std::string name;
    std::vector<uint8_t> data;
    bool deflated = false;
    uint16_t flags = 0;
    uint16_t method = 0xFFFF; // 0xFFFF: 0 or 8 as `deflated` says
};

struct BuiltZip {
    std::vector<uint8_t> bytes;
    std::vector<size_t> entryOffsets; // each central directory entry
    std::vector<size_t> localOffsets; // each local header
    size_t endOffset = 0;             // the end record
};

BuiltZip buildZip(const std::vector<ZipEntry>& entries, const std::string& comment = "");

void put16(std::vector<uint8_t>& bytes, size_t at, uint16_t value);
void put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value);

} // namespace qv::test
