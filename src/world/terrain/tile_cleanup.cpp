#include "world/terrain/tile_cleanup.h"

#include "platform/log.h"
#include "world/terrain/tile_ground.h"
#include "world/terrain/tile_mesh.h"

#include <algorithm>
#include <tuple>

namespace qv {

namespace {

struct EdgePoint {
    double t = 0; // the fraction of the way along the edge
    int64_t x = 0;
    int64_t z = 0;
    float height = 0;
};

// The points edge a-b of a triangle of `cell` passes: its border points, then the align
// cuts' points at positions none of them has, by their place along the edge.
std::vector<EdgePoint> pointsOnEdge(const TileMesh& mesh, uint32_t a, uint32_t b, uint32_t cell)
{
    std::vector<EdgePoint> points;
    const TileBuildVertex &va = mesh.vertices[a], &vb = mesh.vertices[b];
    const bool alongZ = va.x == vb.x;
    const double from = double(alongZ ? va.z : va.x), to = double(alongZ ? vb.z : vb.x);
    for (const SeamEntry& entry : borderPointsOnEdge(mesh, a, b)) {
        const TileBuildVertex& p = mesh.vertices[entry.vertex];
        points.push_back({(double(entry.other) - from) / (to - from), p.x, p.z, p.height});
    }
    for (const auto& [t, number] : cutPointsOnEdge(mesh, a, b, cell)) {
        const TileBuildVertex& p = mesh.vertices[number];
        const bool repeated = std::any_of(points.begin(), points.end(), [&](const EdgePoint& q) {
            return q.x == p.x && q.z == p.z && q.height == p.height;
        });
        if (!repeated)
            points.push_back({t, p.x, p.z, p.height});
    }
    std::stable_sort(points.begin(), points.end(), [](const EdgePoint& x, const EdgePoint& y) { return x.t < y.t; });
    return points;
}

} // namespace

void weldTileBorders(TileMesh& mesh)
{
    struct Entry {
        uint64_t key;
        float height;
        uint32_t vertex;
    };
    std::vector<Entry> entries;
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const TileBuildVertex& v = mesh.vertices[i];
        if (onCellBorder(mesh, v))
            entries.push_back({positionKey(v.x, v.z), v.height, uint32_t(i)});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return std::tie(a.key, a.height, a.vertex) < std::tie(b.key, b.height, b.vertex);
    });
    for (size_t first = 0; first < entries.size();) {
        size_t end = first + 1;
        while (end < entries.size() && entries[end].key == entries[first].key &&
               double(entries[end].height) - entries[first].height <= mesh.weldUnits)
            ++end;
        const uint32_t cell = mesh.vertices[entries[first].vertex].cell;
        const bool cells = std::any_of(entries.begin() + long(first), entries.begin() + long(end),
                                       [&](const Entry& e) { return mesh.vertices[e.vertex].cell != cell; });
        if (entries[end - 1].height != entries[first].height && cells) {
            double sum = 0;
            for (size_t i = first; i < end; ++i)
                sum += entries[i].height;
            const float mean = float(sum / double(end - first));
            for (size_t i = first; i < end; ++i) {
                TileBuildVertex& v = mesh.vertices[entries[i].vertex];
                if (v.height != mean) {
                    v.height = mean;
                    ++mesh.ground.weldedPoints;
                }
            }
            ++mesh.ground.weldPlaces;
        }
        first = end;
    }
}

void splitTileJunctions(TileMesh& mesh)
{
    listBorderPoints(mesh);
    std::vector<TileTriangle> stack = std::move(mesh.triangles);
    mesh.triangles.clear();
    // Triangles folded flat onto a border line can keep finding points in their edges; the
    // split stops well past what any real ground needs rather than run on.
    size_t cutPoints = 0;
    for (const auto& listed : mesh.cutPoints)
        cutPoints += listed.second.size();
    const uint64_t budget = 16 * (uint64_t(stack.size()) + mesh.borderLines.size() + cutPoints) + 64;
    uint64_t inserted = 0;
    while (!stack.empty()) {
        const TileTriangle triangle = stack.back();
        stack.pop_back();
        bool split = false;
        for (int e = 0; e < 3 && !split && inserted < budget; ++e) {
            const uint32_t a = triangle.corners[e], b = triangle.corners[(e + 1) % 3],
                           o = triangle.corners[(e + 2) % 3];
            const std::vector<EdgePoint> points = pointsOnEdge(mesh, a, b, triangle.cell);
            if (points.empty())
                continue;
            const TileBuildVertex va = mesh.vertices[a], vb = mesh.vertices[b];
            std::vector<uint32_t> chain = {a};
            for (const EdgePoint& p : points) {
                TileBuildVertex v = va;
                v.x = p.x;
                v.z = p.z;
                v.height = p.height;
                v.u = float(va.u + (double(vb.u) - va.u) * p.t);
                v.v = float(va.v + (double(vb.v) - va.v) * p.t);
                v.colour = blendTileColour(va.colour, vb.colour, p.t);
                v.cell = triangle.cell;
                v.cut = false;
                chain.push_back(uint32_t(mesh.vertices.size()));
                mesh.vertices.push_back(v);
                ++mesh.ground.junctionsSplit;
                ++inserted;
            }
            chain.push_back(b);
            for (size_t m = 0; m + 1 < chain.size(); ++m)
                stack.push_back({{chain[m], chain[m + 1], o}, triangle.cell});
            split = true;
        }
        if (!split)
            mesh.triangles.push_back(triangle);
    }
    if (inserted >= budget)
        logLine("tiles", "the T-junction split stopped after %llu points: some triangles lie folded on a border",
                static_cast<unsigned long long>(inserted));
}

void countTileLeftovers(TileMesh& mesh)
{
    struct Entry {
        uint64_t key;
        float height;
        uint32_t cell;
    };
    std::vector<Entry> entries;
    for (const TileBuildVertex& v : mesh.vertices)
        if (onCellBorder(mesh, v))
            entries.push_back({positionKey(v.x, v.z), v.height, v.cell});
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return std::tie(a.key, a.height, a.cell) < std::tie(b.key, b.height, b.cell);
    });
    uint32_t steps = 0;
    for (size_t first = 0; first < entries.size();) {
        size_t end = first + 1;
        bool step = false;
        for (; end < entries.size() && entries[end].key == entries[first].key; ++end) {
            const Entry &before = entries[end - 1], &after = entries[end];
            const double rise = double(after.height) - before.height;
            step = step || (after.cell != before.cell && rise > 0 && rise <= mesh.weldUnits);
        }
        steps += step ? 1 : 0;
        first = end;
    }
    mesh.ground.stepsLeft = steps;

    listBorderPoints(mesh);
    uint32_t junctions = 0;
    for (const TileTriangle& triangle : mesh.triangles)
        for (int e = 0; e < 3; ++e)
            junctions += uint32_t(
                pointsOnEdge(mesh, triangle.corners[e], triangle.corners[(e + 1) % 3], triangle.cell).size());
    mesh.ground.junctionsLeft = junctions;
}

} // namespace qv
