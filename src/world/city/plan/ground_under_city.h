#pragma once
// The built ground made ready for the city: the replaced kinds' title geometry hidden and
// their cells' ground lowered to their base.

#include <cstdint>

namespace qv {

struct CitySet;
struct TerrainGround;
struct TerrainSet;

// Whether (px, pz) lies inside the polygon of `count` x, z pairs or within margin of an edge.
bool pointInPolygonOrNear(const float* points, uint32_t count, float px, float pz, float margin);

// Hides the title geometry of the replaced kinds that rises more than 3 m above the kind's
// base and lowers their cells' ground samples that stand more than 1 m above it; counts the
// faces hidden and the samples lowered.
void flattenReplacedKinds(const TerrainSet& terrain, TerrainGround& ground, const CitySet& city, uint32_t& facesDropped,
                          uint32_t& nodesLevelled);

} // namespace qv
