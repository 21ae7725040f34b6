#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// Appends a whole file to `out` in 64 KiB reads. False when it cannot be opened or a
// read fails; `out` then holds whatever was read.
bool readFileBytes(const std::string& path, std::vector<uint8_t>& out);
// Replaces `bytes` with the whole file. False when it cannot be opened or read whole;
// `bytes` is then left as it was.
[[nodiscard]] bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes);

} // namespace qv
