#pragma once
// Where a tile's vertices lie on its cell's boundary, so that the cracks between neighbouring
// tiles can be mended: the seam entries of a tile and the boundary line an edge runs along.
// Positions are the tile build's 64-bit fixed-point values.

#include <algorithm>
#include <cstdint>
#include <span>
#include <tuple>
#include <vector>

namespace qv {

struct TileFrame {
    int64_t cellEdge = 0; // c
    int64_t halfEdge = 0; // h
    uint32_t cellsPerRow = 1;
    int64_t firstColumn = 0;
    int64_t firstRow = 0;
    int64_t offsetColumn = 0;
    int64_t offsetRow = 0;
};

// A vertex on a boundary line: the line's key (the low 32 bits of its x for a line of
// constant x; of its z with bit 63 set for one of constant z) and the position along it.
struct SeamEntry {
    uint64_t key = 0;
    int64_t other = 0;
    float height = 0;
    uint32_t cell = 0;
    uint32_t vertex = 0;

    bool operator==(const SeamEntry&) const = default;
};

constexpr uint64_t kSeamRowLine = uint64_t(1) << 63;

inline uint64_t seamKey(int64_t position, bool rowLine)
{
    return uint64_t(uint32_t(uint64_t(position))) | (rowLine ? kSeamRowLine : 0);
}

// A vertex's offsets from its cell's centre.
template <typename Vertex>
void seamOffsets(const Vertex& v, const TileFrame& frame, int64_t& dx, int64_t& dz)
{
    const uint32_t perRow = std::max(frame.cellsPerRow, 1u);
    const int64_t column = int64_t(v.cell % perRow), row = int64_t(v.cell / perRow);
    dx = v.x - frame.cellEdge * (column + frame.firstColumn + frame.offsetColumn) - frame.halfEdge;
    dz = v.z - frame.cellEdge * (row + frame.firstRow + frame.offsetRow) - frame.halfEdge;
}

inline int64_t magnitude(int64_t value)
{
    return value < 0 ? -value : value;
}

// The vertices (x, z, height, cell) on their cell's boundary at the wanted distance from its
// centre, a corner vertex under both of its lines, sorted by key, position, height and index.
template <typename Vertex>
struct TileSeamVertices {
    std::span<const Vertex> vertices;
    const TileFrame& frame;
    int64_t wanted = 0;

    void operator()(std::vector<SeamEntry>& out) const
    {
        out.clear();
        for (size_t i = 0; i < vertices.size(); ++i) {
            const Vertex& v = vertices[i];
            int64_t dx = 0, dz = 0;
            seamOffsets(v, frame, dx, dz);
            if (magnitude(dx) != frame.halfEdge && magnitude(dz) != frame.halfEdge)
                continue;
            if (magnitude(dx) == wanted)
                out.push_back({seamKey(v.x, false), v.z, v.height, v.cell, uint32_t(i)});
            if (magnitude(dz) == wanted)
                out.push_back({seamKey(v.z, true), v.x, v.height, v.cell, uint32_t(i)});
        }
        std::sort(out.begin(), out.end(), [](const SeamEntry& a, const SeamEntry& b) {
            return std::tie(a.key, a.other, a.height, a.vertex) < std::tie(b.key, b.other, b.height, b.vertex);
        });
    }
};

// Whether the edge a -> b runs along one boundary line at the wanted distance: its key and the
// positions along the line it runs from and to.
template <typename Vertex>
struct TileSeamEdge {
    std::span<const Vertex> vertices;
    const TileFrame& frame;
    int64_t wanted = 0;

    bool operator()(uint32_t a, uint32_t b, uint64_t& key, int64_t& from, int64_t& to) const
    {
        if (a >= vertices.size() || b >= vertices.size())
            return false;
        const Vertex& va = vertices[a];
        const Vertex& vb = vertices[b];
        int64_t ax = 0, az = 0, bx = 0, bz = 0;
        seamOffsets(va, frame, ax, az);
        seamOffsets(vb, frame, bx, bz);
        if (magnitude(ax) != frame.halfEdge && magnitude(az) != frame.halfEdge)
            return false;
        if (magnitude(bx) != frame.halfEdge && magnitude(bz) != frame.halfEdge)
            return false;
        if (magnitude(ax) == wanted && bx == ax && vb.z != va.z) {
            key = seamKey(va.x, false);
            from = va.z;
            to = vb.z;
            return true;
        }
        if (magnitude(az) == wanted && bz == az && vb.x != va.x) {
            key = seamKey(va.z, true);
            from = va.x;
            to = vb.x;
            return true;
        }
        return false;
    }
};

} // namespace qv
