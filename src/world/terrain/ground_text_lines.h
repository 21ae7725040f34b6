#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The lines of a ground file's text, one for every line feed and one after the last, each
// cut at its first '#'; line N of the file is entry N - 1.
std::vector<std::string> groundTextLines(std::string_view text);

} // namespace qv
