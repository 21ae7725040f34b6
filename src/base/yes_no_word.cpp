#include "base/yes_no_word.h"

#include "base/ascii_case.h"

namespace qv {

std::optional<bool> readYesNoWord(std::string_view text)
{
    for (std::string_view yes : {"true", "on", "yes", "1"})
        if (equalsIgnoringCase(text, yes))
            return true;
    for (std::string_view no : {"false", "off", "no", "0"})
        if (equalsIgnoringCase(text, no))
            return false;
    return std::nullopt;
}

} // namespace qv
