#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The words of a line, blank-separated, with everything from the first '#' on dropped.
std::vector<std::string> splitWords(const char* line);

// True for blank, tab, line feed, vertical tab, form feed and carriage return.
[[nodiscard]] bool isBlank(char c);

// The text without blanks (as isBlank) at either end.
std::string_view trimBlanks(std::string_view text);

} // namespace qv
