#pragma once
// The four-float rows of a constant block's declaration as a shader text writes it, counted
// at compile time so that a host record's size can be checked against its shader's block.

#include "world/ground/city_frame.h"
#include "world/ground/terrain_constants.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace qv::test {

constexpr std::string_view blockTrimmed(std::string_view text)
{
    while (!text.empty() &&
           (text.front() == ' ' || text.front() == '\n' || text.front() == '\r' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// An array's length as a block writes it: a number or one of the defines the blocks size
// their arrays with;
// 0 for anything else.
constexpr size_t arrayLength(std::string_view length)
{
    length = blockTrimmed(length);
    if (length == "LOOK_ROLES")
        return kGroundLookRoles;
    if (length == "LOOK_COLOURS")
        return kGroundLookColours;
    if (length == "CITY_STYLES")
        return kCityStyles;
    size_t value = 0;
    for (const char c : length) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + size_t(c - '0');
    }
    return value;
}

// The four-float rows a constant block's declaration holds: one a name, an array's length
// for an array. 0 when the block declares anything but four-float rows, so that a member of
// another type cannot slip past the check.
constexpr size_t blockRows(std::string_view declaration)
{
    const size_t open = declaration.find('{');
    const size_t close = declaration.find('}');
    if (open == std::string_view::npos || close == std::string_view::npos)
        return 0;
    std::string_view body = declaration.substr(open + 1, close - open - 1);
    size_t rows = 0;
    while (!blockTrimmed(body).empty()) {
        const size_t end = body.find(';');
        if (end == std::string_view::npos)
            return 0;
        std::string_view statement = blockTrimmed(body.substr(0, end));
        body.remove_prefix(end + 1);
        if (statement.substr(0, 7) != "float4 ")
            return 0;
        statement.remove_prefix(7);
        while (!statement.empty()) {
            const size_t comma = std::min(statement.find(','), statement.size());
            const std::string_view name = blockTrimmed(statement.substr(0, comma));
            statement.remove_prefix(std::min(comma + 1, statement.size()));
            const size_t bracket = name.find('[');
            if (bracket == std::string_view::npos) {
                ++rows;
                continue;
            }
            const size_t length = arrayLength(name.substr(bracket + 1, name.find(']') - bracket - 1));
            if (length == 0)
                return 0;
            rows += length;
        }
    }
    return rows;
}

} // namespace qv::test
