#pragma once

// Report lines formatted printf-style and held to a fixed length, as the lifted code's
// status and the unresolved dispatch report write them.

#include <cstddef>
#include <cstdio>
#include <string>

namespace qv {

// The longest formatted piece of such a report, in bytes.
constexpr std::size_t reportPieceLimit = 160;

template <typename... Args>
void appendBounded(std::string& out, const char* format, Args... args)
{
    char piece[reportPieceLimit + 1];
    std::snprintf(piece, sizeof piece, format, args...);
    out += piece;
}

} // namespace qv
