#pragma once

// Writes a ZIP archive of stored members, enough for the readers of cache archives.

#include "formats/crc32.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qv::test {

inline void putLe(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

inline std::vector<uint8_t> storedZip(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& members)
{
    std::vector<uint8_t> out, directory;
    for (const auto& [name, data] : members) {
        const uint32_t crc = ~crc32(data.data(), data.size(), 0xFFFFFFFFu);
        const uint32_t offset = uint32_t(out.size());
        putLe(out, 0x04034b50, 4);
        putLe(out, 20, 2), putLe(out, 0, 2), putLe(out, 0, 2), putLe(out, 0, 2), putLe(out, 0, 2);
        putLe(out, crc, 4), putLe(out, uint32_t(data.size()), 4), putLe(out, uint32_t(data.size()), 4);
        putLe(out, uint32_t(name.size()), 2), putLe(out, 0, 2);
        out.insert(out.end(), name.begin(), name.end());
        out.insert(out.end(), data.begin(), data.end());
        putLe(directory, 0x02014b50, 4);
        putLe(directory, 20, 2), putLe(directory, 20, 2), putLe(directory, 0, 2), putLe(directory, 0, 2);
        putLe(directory, 0, 2), putLe(directory, 0, 2);
        putLe(directory, crc, 4), putLe(directory, uint32_t(data.size()), 4),
            putLe(directory, uint32_t(data.size()), 4);
        putLe(directory, uint32_t(name.size()), 2), putLe(directory, 0, 2), putLe(directory, 0, 2);
        putLe(directory, 0, 2), putLe(directory, 0, 2), putLe(directory, 0, 4), putLe(directory, offset, 4);
        directory.insert(directory.end(), name.begin(), name.end());
    }
    const uint32_t directoryAt = uint32_t(out.size());
    out.insert(out.end(), directory.begin(), directory.end());
    putLe(out, 0x06054b50, 4);
    putLe(out, 0, 2), putLe(out, 0, 2);
    putLe(out, uint32_t(members.size()), 2), putLe(out, uint32_t(members.size()), 2);
    putLe(out, uint32_t(directory.size()), 4), putLe(out, directoryAt, 4), putLe(out, 0, 2);
    return out;
}

} // namespace qv::test
