#include "render/image/crc32.h"

#include <array>

namespace qv {

namespace {

const std::array<uint32_t, 256>& crcTable()
{
    // A function-local static is built once, and safely when threads race to it.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

} // namespace

uint32_t crc32(const uint8_t* bytes, size_t count, uint32_t start)
{
    const auto& table = crcTable();
    uint32_t c = start;
    for (size_t i = 0; i < count; ++i)
        c = table[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
    return c;
}

} // namespace qv
