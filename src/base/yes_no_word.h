#pragma once

#include <optional>
#include <string_view>

namespace qv {

// The one reading of a yes/no word, for settings files, title profiles and commands alike:
// "true", "on", "yes" and "1" are yes, "false", "off", "no" and "0" are no, in any case of
// their letters; any other text is neither.
[[nodiscard]] std::optional<bool> readYesNoWord(std::string_view text);

} // namespace qv
