#include "platform/log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace qv {

namespace {

// Formats the message after the line's head, ends the line and writes it in one write.
void writeLine(std::FILE* stream, std::string line, const char* format, va_list args)
{
    const size_t start = line.size();
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length > 0) {
        line.resize(start + size_t(length) + 1);
        std::vsnprintf(line.data() + start, size_t(length) + 1, format, args);
        line.resize(start + size_t(length));
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fflush(stream);
}

} // namespace

void logLine(const char* tag, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    writeLine(stdout, std::string("[") + tag + "] ", format, args);
    va_end(args);
}

void logStatus(const char* label, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    writeLine(stdout, std::string(label) + ": ", format, args);
    va_end(args);
}

void logStatusError(const char* label, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    writeLine(stderr, std::string(label) + ": ", format, args);
    va_end(args);
}

} // namespace qv
