#pragma once

namespace qv {

struct TerrainSet;
struct TerrainGround;

// The ground's y at a world point in the title's coordinates (y down): the height field
// blended bilinearly, the point held inside the grid.
float groundHeightAt(const TerrainSet& set, const TerrainGround& ground, float x, float z);
// True when (x, z) lies outside the ground's mask or on a mask cell marked 1.
bool insideGround(const TerrainSet& set, const TerrainGround& ground, float x, float z);

} // namespace qv
