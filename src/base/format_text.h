#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace qv {

// printf into a string of exactly the formatted length; a format that yields nothing, or
// fails, gives an empty string.
[[gnu::format(printf, 1, 2)]] std::string strprintf(const char* format, ...);

// The same into a buffer of the given size: a report whose line has a fixed buffer cuts
// the line at one character less than it holds.
[[gnu::format(printf, 2, 3)]] std::string formatCut(std::size_t buffer, const char* format, ...);

// The value "%.1f".
std::string formatOneDecimal(float value);

// "%.0f MB" of the size over 1,048,576.
std::string formatMegabytes(uint64_t bytes);

} // namespace qv
