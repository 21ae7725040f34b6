#pragma once
// The designed streets query: the street segments of a type within a box, as listed lines.

#include <array>
#include <string>
#include <vector>

namespace qv {

class TerrainStage;

// A designed street: x0, z0, x1, z1 (metres), its half width (metres), its type (held as a
// float), then six words the query does not read.
using StreetSegment = std::array<float, 12>;

// "designed streets: ..." and the first 400 matching segments; the argument gives a type
// (below 0 every type) and a box x0 z0 x1 z1, each part optional.
std::string streetsReport(const std::vector<StreetSegment>& segments, const std::string& arguments);

// The pieces of the stage's designed road net, the ground's street drawing reads, with their
// ends in metres (the city's metres a unit); none without a stage or a design.
std::vector<StreetSegment> designedStreets(const TerrainStage* stage);

} // namespace qv
