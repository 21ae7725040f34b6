#include "base/log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace qv {

void logLine(const char* tag, const char* format, ...)
{
    std::string line = std::string("[") + tag + "] ";
    const size_t start = line.size();
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length > 0) {
        line.resize(start + size_t(length) + 1);
        std::vsnprintf(line.data() + start, size_t(length) + 1, format, args);
        line.resize(start + size_t(length));
    }
    va_end(args);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

} // namespace qv
