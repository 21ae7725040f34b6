#pragma once
// The town's urban edge over the sites' meadow grid: how strongly the town is present and how
// intense it is at every texel, for the city's shaders to thin the buildings out toward the
// town's edge.

#include <cstdint>

namespace qv {

struct CitySet;
struct ForestBorder;
struct GroundMeadow;
struct TerrainGround;
struct TerrainSet;

// Fills the meadow's urban field (two bytes a zone texel: presence, intensity) and its
// counts from the city's cells, the ground's cover and the sites' weights; empties the
// border's town distances, which nothing reads after it. Nothing is laid without a meadow.
void buildUrbanEdge(const TerrainSet& terrain, const TerrainGround& ground, ForestBorder& landUse, const CitySet& city,
                    GroundMeadow& meadow);

// The edge field's fractal noise: four octaves of hashed lattice noise, roughly -1 to 1.
float urbanNoise(float p, float q, uint32_t offset);

} // namespace qv
