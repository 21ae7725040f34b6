#pragma once
// The listing lines a debug dump answers with, read back: each line's name, size and bytes a
// texel, and whether the file it names holds that many bytes under the hash it prints (the
// dumps' FNV-1a, from their own start value).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qv::test {

inline std::vector<uint8_t> fileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct DumpEntry {
    std::string name;
    uint32_t width = 0, height = 0, bytesPerTexel = 0;
    std::vector<uint8_t> bytes; // the file's
};

// Every line of the reply, in order; each file checked against its line.
inline std::vector<DumpEntry> readDumpListing(const std::string& reply, const std::filesystem::path& folder)
{
    std::vector<DumpEntry> entries;
    for (size_t at = 0; at < reply.size();) {
        const size_t end = reply.find('\n', at);
        const std::string line = reply.substr(at, end - at);
        at = end == std::string::npos ? reply.size() : end + 1;
        char name[64] = {};
        DumpEntry entry;
        unsigned long long hash = 0;
        if (std::sscanf(line.c_str(), "  %63s %ux%u %u B a texel  %llx", name, &entry.width, &entry.height,
                        &entry.bytesPerTexel, &hash) != 5) {
            ADD_FAILURE() << "not a listing line: " << line;
            continue;
        }
        entry.name = name;
        entry.bytes = fileBytes(folder / (entry.name + ".bin"));
        EXPECT_EQ(entry.bytes.size(), size_t(entry.width) * entry.height * entry.bytesPerTexel) << line;
        uint64_t fileHash = 0x14650FB0739D0383ull;
        for (const uint8_t byte : entry.bytes)
            fileHash = (fileHash ^ byte) * 0x100000001B3ull;
        EXPECT_EQ(fileHash, hash) << line;
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace qv::test
