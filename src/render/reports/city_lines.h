#pragma once
// The city lines of the terrain section: whether the stage folder carries a city, whether it
// is asked for and drawn, and what the last frame drew of it and its design and structures made.

#include <string>

namespace qv {

class TerrainStage;

// Why the city is not drawn; empty when it is.
std::string cityStatus(const TerrainStage& stage);
// Written only while the stage's ground is drawable.
std::string describeCity(const TerrainStage& stage);

} // namespace qv
