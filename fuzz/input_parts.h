#pragma once

// An input of several files in one: the parts between the markers "QVPART".

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qv::fuzz {

// The input cut at each "QVPART" into `count` parts, the last holding the rest; parts the
// input has no marker for are empty.
inline std::vector<std::string> inputParts(std::string_view input, size_t count)
{
    std::vector<std::string> out;
    while (out.size() + 1 < count) {
        const size_t next = input.find("QVPART");
        if (next == std::string_view::npos)
            break;
        out.emplace_back(input.substr(0, next));
        input.remove_prefix(next + 6);
    }
    out.emplace_back(input);
    out.resize(count);
    return out;
}

} // namespace qv::fuzz
