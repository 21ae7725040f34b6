#pragma once

// Whether a model package lies inside a stage folder, compared as folder keys: absolute and
// normal, forward slashes, small letters, no trailing slash.

#include <string>

namespace qv {

std::string folderKey(const std::string& path);
// False when either is empty; true when the package's key continues the folder's past a "/".
bool folderHolds(const std::string& folder, const std::string& package);

} // namespace qv
