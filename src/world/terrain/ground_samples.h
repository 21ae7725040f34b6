#pragma once
#include <cstdint>
#include <vector>

namespace qv {

struct TerrainSet;
struct TileKindTriangles;

// The stored y of the ground at height node (column, row) of a grid of n nodes a cell,
// from the node's cell or, failing that, its left, right, upper and lower neighbours. Where
// only a structure stands, `structure` is set and `base` holds the structure's y (1e30,
// or -1e30 when y points up, when none covers the node).
bool sampleNodeHeight(const TerrainSet& set, const std::vector<TileKindTriangles>& triangles, uint32_t n,
                      uint32_t column, uint32_t row, float& height, bool* structure, float* base);

} // namespace qv
