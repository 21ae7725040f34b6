#include "core/profile_number.h"

namespace qv {

bool parseUnsignedNumber(const std::string& text, std::size_t at, uint64_t limit, uint64_t& out)
{
    uint64_t value = 0;
    if (text.size() > at + 1 && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X')) {
        at += 2;
        if (at == text.size())
            return false;
        for (; at < text.size(); ++at) {
            const int d = hexDigitValue(text[at]);
            if (d < 0 || value > (limit - uint64_t(d)) / 16)
                return false;
            value = value * 16 + uint64_t(d);
        }
    } else {
        if (at >= text.size() || (text.size() > at + 1 && text[at] == '0'))
            return false;
        for (; at < text.size(); ++at) {
            if (text[at] < '0' || text[at] > '9')
                return false;
            const uint64_t d = uint64_t(text[at] - '0');
            if (value > (limit - d) / 10)
                return false;
            value = value * 10 + d;
        }
    }
    out = value;
    return true;
}

bool parseProfileNumber(const std::string& text, int64_t& out)
{
    std::size_t at = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        at = 1;
    }
    uint64_t magnitude = 0;
    if (!parseUnsignedNumber(text, at, uint64_t(INT64_MAX), magnitude))
        return false;
    out = negative ? -int64_t(magnitude) : int64_t(magnitude);
    return true;
}

} // namespace qv
