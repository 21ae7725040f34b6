#include "base/text_utils.h"

namespace qv {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view trimBlanks(std::string_view text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::vector<std::string> splitWords(const char* line)
{
    std::string_view rest(line);
    rest = rest.substr(0, rest.find('#'));
    std::vector<std::string> words;
    size_t at = 0;
    while (at < rest.size()) {
        while (at < rest.size() && isBlank(rest[at]))
            ++at;
        const size_t begin = at;
        while (at < rest.size() && !isBlank(rest[at]))
            ++at;
        if (at > begin)
            words.emplace_back(rest.substr(begin, at - begin));
    }
    return words;
}

} // namespace qv
