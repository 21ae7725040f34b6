#pragma once
// The boxes of the world's buildings, bucketed in a grid over x and z, so that a ray
// query's caller can ask cheaply whether any building lies within reach of a point; and
// the boxes of short runs of a mesh's triangles that fill it.

#include <array>
#include <cstdint>
#include <vector>

namespace qv {

struct WorldBoxGrid {
    std::vector<std::array<float, 6>> boxes; // minimum x, y, z, maximum x, y, z
    // Cell (column j, row i) is entry columns × i + j; its box numbers are the list's
    // entries cellStarts[c] up to cellStarts[c + 1].
    std::vector<uint32_t> cellStarts;
    std::vector<uint32_t> boxNumbers;
    float originX = 0;
    float originZ = 0;
    float cellSize = 1;
    uint32_t columns = 0; // along x
    uint32_t rows = 0;    // along z
    float leastY = 1e30f; // the lowest box's bottom

    // The cells over the boxes: the origin at their least x and z, cells of 1/512 of the
    // wider extent (at least 1 unit), at most 512 a side, each box listed in every cell
    // its x-z rectangle covers.
    void build();

    // The box's number + 1 of the first box within distance of the point, 0 when none.
    uint32_t firstWithin(const std::array<float, 3>& point, float distance) const;
    // The cell of a coordinate, held to 0 .. cells − 1.
    uint32_t cellOf(float value, float origin, uint32_t cells) const;
};

// Appends the boxes of runs of at most 32 triangles whose box stays within 256 units on
// every axis, in triangle order. positions holds three floats a vertex; without indices
// every three vertices make a triangle. Indices past the vertices end the walk.
void triangleRunBoxes(const std::vector<float>& positions, const std::vector<uint32_t>& indices,
                      std::vector<std::array<float, 6>>& boxes);

} // namespace qv
