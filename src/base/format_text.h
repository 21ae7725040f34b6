#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace qv {

// printf into a string, for the report lines and file names written by a fixed format;
// a line longer than 639 characters is cut there.
[[gnu::format(printf, 1, 2)]] std::string formatText(const char* format, ...);

// The same into a buffer of the given size: a report whose line has a fixed buffer cuts
// the line at one character less than it holds.
[[gnu::format(printf, 2, 3)]] std::string formatCut(std::size_t buffer, const char* format, ...);

// The value "%.1f".
std::string formatOneDecimal(float value);

// "%.0f MB" of the size over 1,048,576.
std::string formatMegabytes(uint64_t bytes);

} // namespace qv
