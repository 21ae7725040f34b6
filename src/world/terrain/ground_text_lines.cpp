#include "world/terrain/ground_text_lines.h"

namespace qv {

std::vector<std::string> groundTextLines(std::string_view text)
{
    std::vector<std::string> lines;
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(start, end - start);
        lines.emplace_back(line.substr(0, line.find('#')));
        start = end + 1;
    }
    return lines;
}

} // namespace qv
