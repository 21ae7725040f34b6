#pragma once
// The terrain section of the frame topic: the terrain mode and what became of the title's
// ground primitives, and for the advanced ground the lines on what the terrain stage built.

#include <string>

namespace qv {

class TerrainStage;

// `bindings` is the caller's text inside the terrain line (the title's course bindings).
std::string terrainSection(const TerrainStage& stage, const std::string& bindings);

} // namespace qv
