#pragma once
// Small exact questions asked of the published ground: heights under a point, the surface of
// a tile kind and whether a point is inside the ground.

#include <cstdint>
#include <functional>
#include <vector>

namespace qv {

struct TerrainGround;
struct TerrainKind;
struct TerrainQuad;
struct TerrainSet;

// The ground's y at a world point in the title's coordinates (y down): the height field
// blended bilinearly, the point held inside the grid.
float groundHeightAt(const TerrainSet& set, const TerrainGround& ground, float x, float z);
// True when (x, z) lies off the ground's cover layer or on one of its water texels.
bool isWaterAt(const TerrainSet& set, const TerrainGround& ground, float x, float z);

// The smallest y (the highest surface, y pointing down) of the kind's quads the filter
// accepts over (x, z), kind-local; 1e30 where none covers the point.
float surfaceBelow(const TerrainKind& kind, float x, float z, const std::function<bool(const TerrainQuad&)>& filter);

} // namespace qv
