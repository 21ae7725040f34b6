#pragma once
#include <string>

namespace qv {

// Appends the line (ended by the caller) to the folder's manifest.txt. False when the
// file cannot be opened for appending, with "cannot append to " and its path.
[[nodiscard]] bool appendManifest(const std::string& folder, const std::string& line, std::string* reason);

} // namespace qv
