#pragma once
#include <vector>

namespace qv {

struct TerrainSet;
struct TerrainGround;
struct TileKindTriangles;

// The ground layers' steps after the sampling, in the order the build runs them.
void buildKindTables(const TerrainSet& set, const std::vector<TileKindTriangles>& triangles, TerrainGround& ground);
void buildBuildingMeshes(const TerrainSet& set, TerrainGround& ground);
void placeTrees(const TerrainSet& set, const std::vector<TileKindTriangles>& triangles, TerrainGround& ground);
void bakeCanopyTiles(const TerrainSet& set, TerrainGround& ground);

} // namespace qv
