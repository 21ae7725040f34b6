#pragma once
#include "world/terrain/terrain_set.h"

#include <string>
#include <string_view>

namespace qv {

// Replaces the set's align rules with FOLDER/align.txt's; a folder without the file has
// none. On false the reason, when given, names the file and the line.
[[nodiscard]] bool readAlignTxt(TerrainSet& set, const std::string& folder, std::string* reason);

// The lines of align.txt alone.
[[nodiscard]] bool parseAlignText(TerrainSet& set, const std::string& folder, std::string_view text,
                                  std::string& reason);

} // namespace qv
