#pragma once
#include <string>

namespace qv {

// The member name a relative path stands for: parts split at "/" and "\", empty and "."
// parts dropped, ".." removing the part before it, joined with "/". False when the path
// climbs above the top; an empty result names the top itself.
bool normaliseArchivePath(const std::string& path, std::string& out);

} // namespace qv
