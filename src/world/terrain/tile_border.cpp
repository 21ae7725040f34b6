// Points on the tile set's cell borders and inside its edges: where one cell's mesh meets its
// neighbour's, and where align cuts left corners inside a cell.
#include "world/terrain/tile_mesh.h"

#include <algorithm>
#include <cmath>

namespace qv {

bool tileBorderOffset(const TileFrame& frame, const TileBuildVertex& vertex, int64_t& dx, int64_t& dz)
{
    seamOffsets(vertex, frame, dx, dz);
    return magnitude(dx) == frame.halfEdge || magnitude(dz) == frame.halfEdge;
}

bool onCellBorder(const TileMesh& mesh, const TileBuildVertex& vertex)
{
    int64_t dx = 0, dz = 0;
    return tileBorderOffset(mesh.frame, vertex, dx, dz);
}

void listBorderPoints(TileMesh& mesh)
{
    const TileSeamVertices<TileBuildVertex> list{mesh.vertices, mesh.frame, mesh.frame.halfEdge};
    list(mesh.borderLines);
}

bool edgeOnBorderLine(const TileMesh& mesh, uint32_t a, uint32_t b, uint64_t& line, int64_t& from, int64_t& to)
{
    // A triangle's corners share its cell, so the same offset from the cell's centre is the
    // same world position.
    const TileSeamEdge<TileBuildVertex> edge{mesh.vertices, mesh.frame, mesh.frame.halfEdge};
    return edge(a, b, line, from, to);
}

std::vector<SeamEntry> borderPointsOnEdge(const TileMesh& mesh, uint32_t a, uint32_t b)
{
    std::vector<SeamEntry> out;
    uint64_t line = 0;
    int64_t from = 0, to = 0;
    if (!edgeOnBorderLine(mesh, a, b, line, from, to))
        return out;
    const int64_t low = std::min(from, to), high = std::max(from, to);
    const double ha = mesh.vertices[a].height, hb = mesh.vertices[b].height;
    const auto& lines = mesh.borderLines;
    auto at = std::partition_point(lines.begin(), lines.end(), [&](const SeamEntry& e) {
        return e.key < line || (e.key == line && e.other <= low);
    });
    for (; at != lines.end() && at->key == line && at->other < high; ++at) {
        const double t = double(at->other - from) / double(to - from);
        if (std::abs(at->height - (ha + (hb - ha) * t)) > mesh.weldUnits)
            continue;
        if (!out.empty() && out.back().other == at->other)
            continue;
        out.push_back(*at);
    }
    if (to < from)
        std::reverse(out.begin(), out.end());
    return out;
}

std::vector<std::pair<double, uint32_t>> cutPointsOnEdge(const TileMesh& mesh, uint32_t a, uint32_t b, uint32_t cell)
{
    std::vector<std::pair<double, uint32_t>> out;
    const auto listed = mesh.cutPoints.find(cell);
    if (listed == mesh.cutPoints.end())
        return out;
    const TileBuildVertex &va = mesh.vertices[a], &vb = mesh.vertices[b];
    // World positions stay within 2^30 units, so these products fit.
    const int64_t dx = vb.x - va.x, dz = vb.z - va.z;
    const int64_t length = dx * dx + dz * dz;
    const double tolerance = std::max(0.01, double(mesh.weldUnits));
    for (uint32_t number : listed->second) {
        const TileBuildVertex& p = mesh.vertices[number];
        double t = 0;
        if (length != 0) {
            const int64_t px = p.x - va.x, pz = p.z - va.z;
            const int64_t along = px * dx + pz * dz;
            if (dx * pz - dz * px != 0 || along <= 0 || along >= length)
                continue;
            t = double(along) / double(length);
            if (std::abs(p.height - (va.height + (double(vb.height) - va.height) * t)) > tolerance)
                continue;
        } else {
            if (p.x != va.x || p.z != va.z || va.height == vb.height)
                continue;
            t = (double(p.height) - va.height) / (double(vb.height) - va.height);
        }
        if (t > 0 && t < 1)
            out.emplace_back(t, number);
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    return out;
}

} // namespace qv
