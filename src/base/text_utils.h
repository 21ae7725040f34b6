#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The words of a line, blank-separated, with everything from the first '#' on dropped.
std::vector<std::string> splitWords(const char* line);

// Lower-cases ASCII capitals; every other byte is left as it is.
std::string toLower(std::string text);

// True for blank, tab, line feed, vertical tab, form feed and carriage return.
bool isBlank(char c);

// The text without blanks (as isBlank) at either end.
std::string_view trimBlanks(std::string_view text);

// A number (strtod's forms) that takes up the whole, non-empty text.
bool readWholeDouble(const std::string& text, double& out);

} // namespace qv
