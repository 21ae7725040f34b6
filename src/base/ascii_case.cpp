#include "base/ascii_case.h"

namespace qv {

std::string toLower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = toLowerChar(c);
    return out;
}

std::string toUpper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = toUpperChar(c);
    return out;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (toLowerChar(a[i]) != toLowerChar(b[i]))
            return false;
    return true;
}

} // namespace qv
