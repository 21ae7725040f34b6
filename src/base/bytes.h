#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace qv {

// Values stored as bytes in a fixed order. The pointer forms read and write where the
// caller has already made sure the bytes are there; readLe16 and readLe32 check the
// offset against the span and fail instead of reading past its end.

constexpr uint16_t le16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

constexpr uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

constexpr uint32_t be32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

constexpr void putLe16(uint8_t* p, uint16_t value)
{
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
}

constexpr void putLe32(uint8_t* p, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(value >> (8 * i));
}

constexpr void putBe32(uint8_t* p, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(value >> (24 - 8 * i));
}

// Written as a subtraction so that an offset near the top of size_t cannot wrap the test.
[[nodiscard]] constexpr bool readLe16(std::span<const uint8_t> bytes, size_t at, uint16_t& out)
{
    if (at > bytes.size() || bytes.size() - at < 2)
        return false;
    out = le16(bytes.data() + at);
    return true;
}

[[nodiscard]] constexpr bool readLe32(std::span<const uint8_t> bytes, size_t at, uint32_t& out)
{
    if (at > bytes.size() || bytes.size() - at < 4)
        return false;
    out = le32(bytes.data() + at);
    return true;
}

} // namespace qv
