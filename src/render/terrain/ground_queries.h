#pragma once
// Small exact questions asked of the published ground: heights under a point, the surface of
// a tile kind, a building's height, and the grid patch mesh the backends draw the ground with.

#include <cstdint>
#include <functional>
#include <vector>

namespace qv {

struct CityBuilding;
struct CitySet;
struct TerrainGround;
struct TerrainKind;
struct TerrainQuad;
struct TerrainSet;

// The ground's y at a world point in the title's coordinates (y down): the height field
// blended bilinearly, the point held inside the grid.
float groundHeightAt(const TerrainSet& set, const TerrainGround& ground, float x, float z);
// True when (x, z) lies outside the ground's mask or on a mask cell marked 1.
bool insideGround(const TerrainSet& set, const TerrainGround& ground, float x, float z);

// The smallest y (the highest surface, y pointing down) of the kind's quads the filter
// accepts over (x, z), kind-local; 1e30 where none covers the point.
float surfaceBelow(const TerrainKind& kind, float x, float z, const std::function<bool(const TerrainQuad&)>& filter);

// A building's height in the title's units: its own, else its style's storeys at the blend t
// between the style's two storey ranges, else 3 metres.
float buildingHeight(const CitySet& city, const CityBuilding& building, float t);

// The ground patch mesh of 2^n quads a side over 0..1 in x and y, with a skirt (z 1) along
// each of its four edges: three floats a vertex, six indices a quad.
void buildGridPatch(unsigned n, std::vector<float>& vertices, std::vector<uint32_t>& indices);

} // namespace qv
