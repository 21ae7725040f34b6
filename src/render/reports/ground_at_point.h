#pragma once
// What the advanced ground holds at one point of the world, and the line a report writes
// for one of its parts that is absent.

#include <string>

namespace qv {

class TerrainStage;

// The `renderer info ground X Z` answer over the stage's published set and ground: the
// cell, its kind and flags, the cover, heights, the city's kinds there, the maps' values.
std::string groundAtPointReport(const TerrainStage* stage, float x, float z);

// "  LABEL: none - " and the reason when one is given (even an empty one), else the default.
std::string noneLine(const char* label, const char* defaultReason, const char* reason);

} // namespace qv
