#pragma once
// The model pass's views by the words debug.model_view takes.

#include <cstdint>
#include <string>

namespace qv {

// The model view a word of debug.model_view names; false for a word it does not know.
[[nodiscard]] bool parseModelView(const std::string& word, int32_t& view);

} // namespace qv
