#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/file_read.h"

namespace qv {

// One host file opened for binary reading, read at 64-bit offsets; closed when it goes.
class DiscFile {
public:
    DiscFile() = default;
    ~DiscFile();
    DiscFile(DiscFile&& other) noexcept;
    DiscFile& operator=(DiscFile&& other) noexcept;
    DiscFile(const DiscFile&) = delete;
    DiscFile& operator=(const DiscFile&) = delete;

    // Opens a regular file for reading; false, with the reason, for anything else: a folder,
    // a pipe or a device would block or mislead the reads.
    [[nodiscard]] bool open(const std::filesystem::path& path, std::string& reason);
    // The file's size in bytes, or -1 when it can't be found.
    int64_t size();
    // True only when all count bytes were read from the offset.
    bool readAt(int64_t offset, void* buffer, std::size_t count);

private:
    std::FILE* file = nullptr;
};

} // namespace qv
