#pragma once

#include <string>
#include <string_view>

namespace qv {

// Case changes and comparisons of ASCII letters alone, whatever the locale: every byte
// outside A-Z and a-z (UTF-8 sequences among them) is kept as it is.

constexpr char toLowerChar(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

constexpr char toUpperChar(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

std::string toLower(std::string_view text);
std::string toUpper(std::string_view text);

// True when the texts differ at most in the case of ASCII letters.
[[nodiscard]] bool equalsIgnoringCase(std::string_view a, std::string_view b);

} // namespace qv
