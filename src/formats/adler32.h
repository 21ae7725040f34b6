#pragma once
#include <cstddef>
#include <cstdint>

namespace qv {

// The zlib stream checksum (RFC 1950).
uint32_t adler32(const uint8_t* data, size_t length);

} // namespace qv
