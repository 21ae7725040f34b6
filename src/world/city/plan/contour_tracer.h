#pragma once
// Iso-lines of a grid by marching squares, joined into polylines (x, z pairs in metres; a
// grid node stands for the centre of its plan cell).

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace qv {

struct ContourTracer {
    const std::vector<float>& grid;
    uint32_t width = 0;
    float level = 0;
    float originX = 0;
    float originZ = 0;
    float cell = 1;
    // Segments as pairs of edge ids (2 x node the edge to the right, 2 x node + 1 the edge down).
    std::vector<std::pair<uint32_t, uint32_t>> segments;
    std::vector<uint32_t> vertices;                     // the edge ids in use, ascending
    std::vector<std::array<int32_t, 2>> vertexSegments; // the two segments at each vertex, -1 none
    std::vector<uint8_t> visited;
    std::vector<std::vector<float>>& out;

    // Follows a chain of segments from a vertex, keeping it when it has two points or more.
    void traceChain(size_t vertex, int32_t segment);
    // Adds the point where the level crosses the vertex's edge to the polyline.
    void appendCrossing(uint32_t edge, std::vector<float>& polyline) const;
};

// Appends the level's contour lines of a width x height grid: open chains first (from their
// ends in edge order), then closed ones. Saddles are never resolved by the square's centre.
void traceContours(const std::vector<float>& grid, uint32_t width, uint32_t height, float level, float originX,
                   float originZ, float cell, std::vector<std::vector<float>>& out);

} // namespace qv
