#include "platform/text.h"

namespace qv::plat {

std::vector<std::string> breakLines(const std::string& text, int32_t width,
                                    const std::function<int32_t(const std::string&)>& lineWidth)
{
    std::vector<std::string> lines;
    if (text.empty())
        return lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string paragraph = text.substr(start, end - start);
        if (!paragraph.empty() && paragraph.back() == '\r')
            paragraph.pop_back();

        std::string line;
        size_t at = 0;
        while (at < paragraph.size()) {
            const size_t space = paragraph.find(' ', at);
            const size_t stop = space == std::string::npos ? paragraph.size() : space;
            const std::string word = paragraph.substr(at, stop - at);
            at = stop + 1;
            if (word.empty())
                continue;
            const std::string longer = line.empty() ? word : line + " " + word;
            if (!line.empty() && lineWidth(longer) > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = longer;
            }
        }
        lines.push_back(line);
        if (end == text.size())
            break;
        start = end + 1;
    }
    return lines;
}

} // namespace qv::plat
