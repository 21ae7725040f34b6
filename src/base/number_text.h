#pragma once

#include <cstdint>
#include <string_view>

namespace qv {

// Numbers that take up a whole text: the text is not empty and nothing follows the
// number. The forms are the C library's (strtod, strtoll): leading blanks and a sign are
// taken; base 16 also takes a 0x prefix, and base 0 picks the base by the prefix (0x
// hexadecimal, a leading 0 octal, else decimal). On failure out keeps its value.

[[nodiscard]] bool readWholeDouble(std::string_view text, double& out);

// A number beyond the range of int32_t reads as the nearest end of it.
[[nodiscard]] bool readWholeInt32(std::string_view text, int base, int32_t& out);

// A number above the range fails, and so does a minus sign, which the C library would
// wrap round into a large number.
[[nodiscard]] bool readWholeUint32(std::string_view text, int base, uint32_t& out);

// The value of a hexadecimal digit in either case, or -1.
constexpr int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

constexpr int32_t clampToInt32(int64_t value)
{
    return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : int32_t(value);
}

} // namespace qv
