#include "formats/crc32.h"

#include "base/bytes.h"

#include <array>

namespace qv {

namespace {

using CrcTables = std::array<std::array<uint32_t, 256>, 8>;

// Table k gives the CRC of a byte followed by k zero bytes, so that eight bytes are taken
// in one step (slicing by 8).
const CrcTables& crcTables()
{
    // A function-local static is built once, and safely when threads race to it.
    static const CrcTables tables = [] {
        CrcTables t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][n] = c;
        }
        for (uint32_t n = 0; n < 256; ++n)
            for (size_t k = 1; k < 8; ++k)
                t[k][n] = t[0][t[k - 1][n] & 0xFF] ^ (t[k - 1][n] >> 8);
        return t;
    }();
    return tables;
}

} // namespace

uint32_t crc32(const uint8_t* bytes, size_t count, uint32_t start)
{
    const CrcTables& t = crcTables();
    uint32_t c = start;
    for (; count >= 8; count -= 8, bytes += 8) {
        const uint32_t low = le32(bytes) ^ c;
        const uint32_t high = le32(bytes + 4);
        c = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
            t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^ t[0][high >> 24];
    }
    for (; count > 0; --count, ++bytes)
        c = t[0][(c ^ *bytes) & 0xFF] ^ (c >> 8);
    return c;
}

} // namespace qv
