#include "base/number_text.h"

#include "base/text_utils.h"

#include <cstdlib>
#include <string>

namespace qv {

namespace {

// Runs the C library's reader over a terminated copy of the text and says whether the
// number it read ends where the text does.
template <typename Read>
bool readsWhole(std::string_view text, Read read)
{
    if (text.empty())
        return false;
    const std::string copy(text);
    char* end = nullptr;
    read(copy.c_str(), &end);
    return end != copy.c_str() && end == copy.c_str() + copy.size();
}

} // namespace

bool readWholeDouble(std::string_view text, double& out)
{
    double number = 0;
    if (!readsWhole(text, [&](const char* begin, char** end) { number = std::strtod(begin, end); }))
        return false;
    out = number;
    return true;
}

bool readWholeInt32(std::string_view text, int base, int32_t& out)
{
    long long number = 0;
    if (!readsWhole(text, [&](const char* begin, char** end) { number = std::strtoll(begin, end, base); }))
        return false;
    out = clampToInt32(number);
    return true;
}

bool readWholeUint32(std::string_view text, int base, uint32_t& out)
{
    if (trimBlanks(text).starts_with('-'))
        return false;
    unsigned long long number = 0;
    if (!readsWhole(text, [&](const char* begin, char** end) { number = std::strtoull(begin, end, base); }) ||
        number > UINT32_MAX)
        return false;
    out = uint32_t(number);
    return true;
}

} // namespace qv
