#pragma once
// The terrain section of the frame topic: the terrain mode and what became of the title's
// ground primitives, and for the advanced ground the lines on what the terrain stage built.

#include <cstdint>
#include <string>

namespace qv {

class TerrainStage;

// `bindings` is the caller's text inside the terrain line (the title's course bindings);
// `terrainObjects` the frame's primitives of the title's objects on its ground.
std::string terrainSection(const TerrainStage& stage, const std::string& bindings, uint64_t terrainObjects = 0);

} // namespace qv
