#include "cpu/gte_divide.h"

#include <array>
#include <bit>
#include <cstddef>

namespace qv {

namespace {

constexpr std::array<uint8_t, 257> buildTable()
{
    std::array<uint8_t, 257> table{};
    for (int i = 0; i <= 256; ++i) {
        const int value = ((0x40000 / (i + 0x100)) + 1) / 2 - 0x101;
        table[std::size_t(i)] = uint8_t(value < 0 ? 0 : value > 0xFF ? 0xFF : value);
    }
    return table;
}

constexpr std::array<uint8_t, 257> reciprocals = buildTable();

} // namespace

const uint8_t* gteReciprocalTable()
{
    return reciprocals.data();
}

uint32_t gteDivide(uint32_t h, uint32_t sz3, bool& overflow)
{
    overflow = sz3 == 0 || h >= 2 * sz3;
    if (overflow)
        return 0x1FFFF;
    const uint32_t shift = uint32_t(std::countl_zero(uint16_t(sz3)));
    const uint64_t n = uint64_t(h) << shift;
    uint32_t d = sz3 << shift;
    const uint32_t u = reciprocals[(d - 0x7FC0) >> 7] + 0x101;
    d = (0x2000080 - d * u) >> 8;
    d = (d * u + 0x80) >> 8;
    const uint64_t q = (n * d + 0x8000) >> 16;
    return q > 0x1FFFF ? 0x1FFFF : uint32_t(q);
}

} // namespace qv
