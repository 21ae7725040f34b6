#pragma once

namespace qv {

// Writes one tagged line, "[tag] message\n", to standard output, printf-style, and flushes
// it: the line goes out in one write, whole, even when standard output is buffered and the
// program ends before the buffer would have been written.
[[gnu::format(printf, 2, 3)]] void logLine(const char* tag, const char* format, ...);

// Writes one status line, "label: message\n", the same way. The start-up and device lines
// (audio, display, d3d11, disc change, ...) have this form: users and documents quote them
// word for word, so they keep it.
[[gnu::format(printf, 2, 3)]] void logStatus(const char* label, const char* format, ...);

// logStatus to standard error: for a failure a user should see even when standard output
// goes somewhere else.
[[gnu::format(printf, 2, 3)]] void logStatusError(const char* label, const char* format, ...);

} // namespace qv
