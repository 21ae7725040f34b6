#pragma once
#include "base/bytes.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace qv {

// Whether the bytes start as a PNG with a size: at least 24 bytes, the signature's first
// four bytes, an IHDR chunk first and a width and height that are not 0 (read into the
// outs). Nothing past the header is checked.
inline bool pngHeaderSize(const std::vector<uint8_t>& bytes, uint32_t& width, uint32_t& height)
{
    static constexpr uint8_t kSignature[4] = {0x89, 'P', 'N', 'G'};
    if (bytes.size() < 24 || std::memcmp(bytes.data(), kSignature, 4) != 0 ||
        std::memcmp(bytes.data() + 12, "IHDR", 4) != 0)
        return false;
    width = be32(bytes.data() + 16);
    height = be32(bytes.data() + 20);
    return width != 0 && height != 0;
}

} // namespace qv
