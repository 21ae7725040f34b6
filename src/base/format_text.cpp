#include "base/format_text.h"

#include <cstdarg>
#include <cstdio>

namespace qv {

std::string formatText(const char* format, ...)
{
    char text[640];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return text;
}

} // namespace qv
