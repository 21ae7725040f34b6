#include "world/terrain/tile_set.h"

#include "platform/log.h"
#include "world/terrain/terrain_set.h"
#include "world/terrain/tile_atlas.h"
#include "world/terrain/tile_chunks.h"
#include "world/terrain/tile_cleanup.h"
#include "world/terrain/tile_ground.h"
#include "world/terrain/tile_mesh.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace qv {

namespace {

// The mesh's keys and border tests take world positions as 32-bit values, and the clean-up
// multiplies two differences of them; a ground reaching no further than this keeps both exact.
constexpr double kFarthestPosition = double(1 << 30);

// Whether every point a kind can lay on the built area lies within reach, and every built
// cell has a 32-bit number.
bool withinReach(const TerrainSet& set, int64_t c, int64_t ring)
{
    const double cells = double(set.grid_width + 2 * ring) * double(set.grid_height + 2 * ring);
    if (cells > double(std::numeric_limits<uint32_t>::max()))
        return false;
    const auto farthest = [&](int64_t origin, uint32_t side) {
        const double first = double(origin - ring), last = double(origin + int64_t(side) + ring);
        return double(c) * std::max(std::abs(first), std::abs(last)) + double(c) + 32768;
    };
    return farthest(set.origin_x, set.grid_width) < kFarthestPosition &&
           farthest(set.origin_z, set.grid_height) < kFarthestPosition;
}

// Lays the quads of the kind in built cell (k, j).
void layCell(const TerrainSet& set, const std::vector<std::vector<QuadTexture>>& textures, uint32_t kindNumber,
             uint32_t k, uint32_t j, TileMesh& mesh)
{
    TileGround& ground = mesh.ground;
    const int64_t c = mesh.frame.cellEdge, half = mesh.frame.halfEdge;
    const int64_t X = int64_t(k) + ground.firstColumn + set.origin_x;
    const int64_t Z = int64_t(j) + ground.firstRow + set.origin_z;
    const uint32_t cell = k + ground.columns * j;
    const TerrainKind& kind = set.kinds[kindNumber - 1];
    ++ground.cells;
    for (size_t q = 0; q < kind.quads.size(); ++q) {
        const TerrainQuad& quad = kind.quads[q];
        const QuadTexture& texture = textures[kindNumber - 1][q];
        const TileRegion& region = ground.regions[texture.region];
        ++ground.quads;
        std::array<TileBuildVertex, 4> corners;
        for (size_t i = 0; i < 4; ++i) {
            // The kinds' reader keeps every corner's number within its kind's points.
            const std::array<int16_t, 3>& point = kind.vertices[quad.corners[i]];
            TileBuildVertex& v = corners[i];
            v.x = c * X + half + point[0];
            v.z = c * Z + half + point[2];
            v.height = point[1];
            v.colour = tileCornerColour(quad, i);
            v.cell = cell;
            v.u = quad.uv[2 * i];
            v.v = quad.uv[2 * i + 1];
        }
        if (texture.alongU != nullptr || texture.alongV != nullptr) {
            alignTileQuad(mesh, corners, texture.alongU, texture.alongV, region, cell);
            continue;
        }
        const uint32_t b = uint32_t(mesh.vertices.size());
        for (TileBuildVertex& v : corners) {
            v.u = v.u - region.uMin + float(region.atlasX);
            v.v = v.v - region.vMin + float(region.atlasY);
            mesh.vertices.push_back(v);
        }
        addTileTriangle(mesh, b, b + 1, b + 2, cell);
        addTileTriangle(mesh, b + 2, b + 1, b + 3, cell);
    }
}

} // namespace

bool buildTileSet(const TerrainSet& set, const TileBuildParams& params, TileGround& ground,
                  const std::atomic<bool>* cancel)
{
    const auto start = std::chrono::steady_clock::now();
    ground = TileGround();
    const auto fail = [&ground](const char* why) {
        ground.error = why;
        return false;
    };
    if (set.grid_width == 0 || set.grid_height == 0 || !(set.cell > 0) || set.kinds.empty())
        return fail("the tile set has no grid or no kinds");
    const double whole = std::round(double(set.cell));
    if (whole != double(set.cell) || std::fmod(whole, 2.0) != 0)
        return fail("the cell size is not an even whole number of units");
    const int64_t ring = params.ring < 1 ? 0 : params.ring;
    if (whole >= kFarthestPosition || !withinReach(set, int64_t(whole), ring))
        return fail("the tile set reaches past the positions and cell numbers it can hold");
    const int64_t c = int64_t(whole);
    ground.cellUnits = set.cell;
    ground.units = set.units;
    ground.chunkCells = std::max(params.chunk, 1u);
    std::vector<std::vector<QuadTexture>> textures;
    if (!buildTileAtlas(set, params, ground, textures))
        return false;

    ground.firstColumn = ground.firstRow = -int32_t(ring);
    ground.columns = set.grid_width + uint32_t(2 * ring);
    ground.rows = set.grid_height + uint32_t(2 * ring);
    if (ring > 0 && set.edge_repeat > 0 && !set.repeatsEdge())
        logLine("tiles",
                "edge_repeat %d is not a power of two no larger than the map's sides: its edge cells hold past it",
                set.edge_repeat);
    TileMesh mesh(ground);
    mesh.frame = {c, c / 2, ground.columns, ground.firstColumn, ground.firstRow, set.origin_x, set.origin_z};
    mesh.weldUnits = set.weld_units;
    for (uint32_t j = 0; j < ground.rows; ++j) {
        if (cancel != nullptr && cancel->load())
            return fail("abandoned");
        for (uint32_t k = 0; k < ground.columns; ++k) {
            const uint32_t n = set.kindAt(int32_t(int64_t(k) + ground.firstColumn + set.origin_x),
                                          int32_t(int64_t(j) + ground.firstRow + set.origin_z));
            if (set.validKind(n))
                layCell(set, textures, n, k, j, mesh);
        }
    }

    for (uint32_t i = 0; i < mesh.vertices.size(); ++i) {
        const TileBuildVertex& v = mesh.vertices[i];
        if (v.cut && !onCellBorder(mesh, v))
            mesh.cutPoints[v.cell].push_back(i);
    }
    if (params.weld) {
        weldTileBorders(mesh);
        splitTileJunctions(mesh);
    }
    countTileLeftovers(mesh);
    ground.triangles = uint32_t(mesh.triangles.size());
    cutTileChunks(mesh);
    ground.buildSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ground.built = true;
    return true;
}

} // namespace qv
