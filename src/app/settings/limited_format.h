#pragma once

// printf-style text held to a fixed number of characters, as the pacing reports form theirs.

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace qv {

// The text formatted, cut to at most `limit` characters.
template <typename... Args>
std::string limitedFormat(std::size_t limit, const char* format, Args... args)
{
    std::vector<char> text(limit + 1);
    std::snprintf(text.data(), text.size(), format, args...);
    return std::string(text.data());
}

} // namespace qv
