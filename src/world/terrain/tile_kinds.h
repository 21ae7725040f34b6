#pragma once
#include "world/terrain/terrain_set.h"

#include <cstdint>
#include <span>
#include <string>

namespace qv {

// Reads kinds.bin ("TERK", version 1, the kinds with their vertices and quads) into the
// set's kinds and classifies each; needs the pages, palettes and rules read already.
[[nodiscard]] bool readKindsTable(TerrainSet& set, const std::string& folder, std::span<const uint8_t> bytes,
                                  std::string& reason);

// Marks the kind's walls and raised quads, gives every quad its cover class and sets the
// kind's `marked`.
void classifyKind(const TerrainSet& set, TerrainKind& kind);

} // namespace qv
