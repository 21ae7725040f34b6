#pragma once
#include <cstddef>
#include <cstdint>

namespace qv {

// CRC-32 of ZIP and PNG (reflected polynomial 0xEDB88320), continued from `start` and
// not inverted: callers start with 0xFFFFFFFF and invert the result.
uint32_t crc32(const uint8_t* bytes, size_t count, uint32_t start);

} // namespace qv
