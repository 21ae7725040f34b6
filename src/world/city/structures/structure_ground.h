#pragma once
// The two ground functions the structure steps are handed: the ground's world y at a point,
// and whether a point is water (off the water mask or on one of its water texels).

#include "world/city/structures/motorway.h"

namespace qv {

struct TerrainGround;
struct TerrainSet;

// Each holds references to the terrain and the ground, which must outlive it.
StructGroundY groundYAt(const TerrainSet& terrain, const TerrainGround& ground);
StructWaterTest waterTestAt(const TerrainSet& terrain, const TerrainGround& ground);

} // namespace qv
