#pragma once
#include <string>

namespace qv {

// printf into a string, for the report lines and file names written by a fixed format;
// a line longer than 639 characters is cut there.
[[gnu::format(printf, 1, 2)]] std::string formatText(const char* format, ...);

} // namespace qv
