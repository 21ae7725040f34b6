#pragma once

namespace qv {

// Writes one tagged line, "[tag] message\n", to standard output, printf-style, and flushes
// it: the line goes out in one write, whole, even when standard output is buffered and the
// program ends before the buffer would have been written.
[[gnu::format(printf, 2, 3)]] void logLine(const char* tag, const char* format, ...);

} // namespace qv
