#pragma once
// The ground queries the city design reads, points in metres: the city edge field's two
// channels, the built ground's height and whether a point is water.

#include <functional>

namespace qv {

struct GroundMeadow;
struct TerrainGround;
struct TerrainSet;

// Channel 0 or 1 of the edge field, 0..1, blended bilinearly with the edge texels held. The
// meadow must hold an edge field and outlive the query.
std::function<float(float, float)> edgeFieldQuery(const GroundMeadow& meadow, float units, int channel);

// The ground's height in metres, blended from its four surrounding nodes; 0 on a ground of
// fewer than two nodes each way.
std::function<float(float, float)> groundHeightQuery(const TerrainSet& terrain, const TerrainGround& ground,
                                                     float units);

// Water where the cover map says so, and everywhere off the cover map.
std::function<bool(float, float)> waterQuery(const TerrainSet& terrain, const TerrainGround& ground, float units);

} // namespace qv
