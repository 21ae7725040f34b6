#include "base/format_text.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace qv {

std::string strprintf(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    va_list measuring;
    va_copy(measuring, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    std::string text;
    if (length > 0) {
        text.resize(std::size_t(length));
        std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    }
    va_end(arguments);
    return text;
}

std::string formatCut(std::size_t buffer, const char* format, ...)
{
    if (buffer == 0)
        return {};
    std::vector<char> text(buffer);
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text.data(), buffer, format, arguments);
    va_end(arguments);
    return text.data();
}

std::string formatOneDecimal(float value)
{
    return formatCut(32, "%.1f", double(value));
}

std::string formatMegabytes(uint64_t bytes)
{
    return strprintf("%.0f MB", double(bytes) * (1.0 / 1048576.0));
}

} // namespace qv
