#pragma once
#include "world/terrain/terrain_set.h"

#include <string>
#include <string_view>

namespace qv {

// Reads a ground folder's terrain.txt, the relief file it names, pages.bin, palettes.bin,
// map.u16, kinds.bin and align.txt into the set. On false the reason, when given, holds
// one sentence naming the file; the set keeps what was read up to there.
[[nodiscard]] bool readTerrainTxt(TerrainSet& set, const std::string& folder, std::string* reason);

// The lines of terrain.txt alone: the keys into the set, each range checked; FOLDER names
// the folder in the reasons.
[[nodiscard]] bool parseTerrainText(TerrainSet& set, const std::string& folder, std::string_view text,
                                    std::string& reason);

} // namespace qv
