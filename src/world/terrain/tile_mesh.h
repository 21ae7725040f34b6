#pragma once
// The tile set's mesh while it is built: the vertices the kinds' quads lay, at whole world
// positions, their triangles with the cell each came from, and the steps that lay quads,
// cut them where align.txt moves their texels and find points on cell borders.

#include "world/terrain/tile_seams.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qv {

struct AlignRule;
struct TerrainQuad;
struct TileGround;
struct TileRegion;

struct TileBuildVertex {
    int64_t x = 0; // world units
    int64_t z = 0;
    float height = 0;
    float u = 0; // atlas texels
    float v = 0;
    uint32_t colour = 0; // RGBA8, red in the low byte
    uint32_t cell = 0;   // column + columns x row of the built area
    bool cut = false;    // made by an align cut
};

struct TileTriangle {
    std::array<uint32_t, 3> corners{};
    uint32_t cell = 0;
};

struct TileMesh {
    explicit TileMesh(TileGround& counts) : ground(counts) {}

    TileGround& ground; // takes the counts
    TileFrame frame;    // the cells' size and the built area
    float weldUnits = 0;
    std::vector<TileBuildVertex> vertices;
    std::vector<TileTriangle> triangles;
    // The align cuts' vertices inside their cells, by cell.
    std::unordered_map<uint32_t, std::vector<uint32_t>> cutPoints;
    // The border vertices under every border line they lie on, sorted (listBorderPoints).
    std::vector<SeamEntry> borderLines;
    bool rounded = false; // a cut of the quad being laid found no whole point near enough
};

// Two world coordinates as one key: a's low 32 bits high, b's low.
inline uint64_t positionKey(int64_t a, int64_t b)
{
    return uint64_t(uint32_t(uint64_t(a))) << 32 | uint32_t(uint64_t(b));
}

// The colour (RGBA8, opaque) a quad gives its corner.
uint32_t tileCornerColour(const TerrainQuad& quad, size_t corner);

// Each byte of `from` moved the fraction t of the way to `to`'s, rounded.
uint32_t blendTileColour(uint32_t from, uint32_t to, double t);

// The vertex's offsets from its cell's centre on the mesh's grid, and whether it lies on a side
// of its cell.
bool tileBorderOffset(const TileFrame& frame, const TileBuildVertex& vertex, int64_t& dx, int64_t& dz);

// Whether the vertex lies on a side of its cell (tileBorderOffset without the offsets).
bool onCellBorder(const TileMesh& mesh, const TileBuildVertex& vertex);

// Adds the triangle unless its corners lie on one line (counted as degenerate).
void addTileTriangle(TileMesh& mesh, uint32_t a, uint32_t b, uint32_t c, uint32_t cell);

// The point of edge p-q where the texel coordinate of `axis` (0 u, 1 v) is `value`, at a whole
// world position: the nearest whole point of the edge when it lies within 5 units of the
// exact one, else the exact one rounded, which sets `rounded`. Both faces of an edge cut it
// at the same point, whichever way round they walk it.
TileBuildVertex cutTileEdge(const TileBuildVertex& p, const TileBuildVertex& q, int axis, float value, bool& rounded);

// Lays a quad whose texels align.txt moves: its two triangles cut at every knot of the rules,
// the pieces' texel coordinates mapped through the rules into the region's place in the
// atlas, each piece fanned into triangles. The corners carry the quad's own (u, v).
void alignTileQuad(TileMesh& mesh, const std::array<TileBuildVertex, 4>& corners, const AlignRule* alongU,
                   const AlignRule* alongV, const TileRegion& region, uint32_t cell);

// Lists every border vertex under each border line it lies on, into `mesh.borderLines`.
void listBorderPoints(TileMesh& mesh);

// Whether edge a-b runs along a border line: the line's key and the positions along it that
// the edge runs from and to.
bool edgeOnBorderLine(const TileMesh& mesh, uint32_t a, uint32_t b, uint64_t& line, int64_t& from, int64_t& to);

// The border points lying inside edge a-b at its height (within the weld's units), one a
// position along the edge, from a to b.
std::vector<SeamEntry> borderPointsOnEdge(const TileMesh& mesh, uint32_t a, uint32_t b);

// The align cuts' points of `cell` lying inside edge a-b, as (t, vertex) with t the fraction
// of the way from a to b, by t.
std::vector<std::pair<double, uint32_t>> cutPointsOnEdge(const TileMesh& mesh, uint32_t a, uint32_t b, uint32_t cell);

} // namespace qv
