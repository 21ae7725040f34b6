#pragma once
// The number forms of title profile lines: 0x and hexadecimal digits in either case, or
// decimal digits with no leading zero ("0" alone is allowed), taking the whole text.

#include <cstdint>
#include <string>

#include "base/number_text.h"

namespace qv {

// The digits from position at to the end, within limit.
bool parseUnsignedNumber(const std::string& text, std::size_t at, uint64_t limit, uint64_t& out);
// An optional sign, then the digits, with a magnitude within a signed 64-bit number.
bool parseProfileNumber(const std::string& text, int64_t& out);

} // namespace qv
