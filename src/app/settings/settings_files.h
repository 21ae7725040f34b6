#pragma once

// Reading, writing and copying whole settings files.

#include "platform/file_read.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv {

// The largest settings file read: every key with long comments stays far under it.
inline constexpr plat::FileCap settingsFileCap{"a settings file", 1u << 20};

// Whether anything is at the path; a look that fails counts as nothing there.
bool settingsFileExists(const std::string& filePath);

// False, with a reason naming where it leads, when the path is a link whose file is gone
// (kept on a drive that is not there, say): that is no missing file, and settings made in
// its place would take what belongs there.
[[nodiscard]] bool mayMakeSettingsFile(const std::string& filePath, std::string& reason);

// Copies a shipped settings file to where none is yet; never over an existing file.
[[nodiscard]] bool copySettingsFile(const std::string& from, const std::string& to, std::string& reason);

// Writes the header and then one "name = value" line a pair under "[section]" lines, with
// "\r\n" line ends. The file is written whole under a temporary name and renamed over.
[[nodiscard]] bool writeSettingsFile(const std::string& filePath, std::string_view header,
                                     const std::vector<std::pair<std::string, std::string>>& pairs,
                                     std::string& reason);

std::string modeFileHeader(std::string_view mode);

} // namespace qv
