#include "world/ground/tile_map_follow.h"

#include "world/ground/tile_stage.h"
#include "world/terrain/terrain_data.h"
#include "world/terrain/terrain_set.h"
#include "world/terrain/tile_ground.h"
#include "world/terrain/tile_mesh.h"
#include "world/terrain/title_map_follow.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

namespace qv {

namespace {

constexpr uint32_t kTileKindBits = 0x1FF;

// Widens a chunk's height range by a vertex.
void widenChunk(TileChunk& chunk, float height)
{
    chunk.lowest = std::min(chunk.lowest, height);
    chunk.highest = std::max(chunk.highest, height);
}

// The remade chunk's geometry, appended after everything the tile set holds.
class ChunkRemake {
public:
    ChunkRemake(TileGround& ground, TileChunk& chunk) : ground_(ground), chunk_(chunk)
    {
        chunk_.firstVertex = uint32_t(ground_.vertices.size());
        chunk_.firstIndex = uint32_t(ground_.indices.size());
        chunk_.lowest = 1e30f;
        chunk_.highest = -1e30f;
    }

    // Copies a triangle of the chunk as it was, each vertex once.
    void copyTriangle(const TileChunk& from, const uint32_t corners[3])
    {
        for (int i = 0; i < 3; ++i) {
            const auto [at, added] = copied_.try_emplace(corners[i], uint32_t(ground_.vertices.size()));
            if (added) {
                const TileVertex v = ground_.vertices[size_t(from.firstVertex) + corners[i]];
                ground_.vertices.push_back(v);
                widenChunk(chunk_, v.height);
            }
            ground_.indices.push_back(at->second - chunk_.firstVertex);
        }
    }

    // Appends a triangle of three new vertices unless it is degenerate.
    void layTriangle(const TileVertex& a, const TileVertex& b, const TileVertex& c)
    {
        const float ab[3] = {b.x - a.x, b.height - a.height, b.z - a.z};
        const float ac[3] = {c.x - a.x, c.height - a.height, c.z - a.z};
        const float cross[3] = {ab[1] * ac[2] - ab[2] * ac[1], ab[2] * ac[0] - ab[0] * ac[2],
                                ab[0] * ac[1] - ab[1] * ac[0]};
        if (cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2] < 1e-6f)
            return;
        for (const TileVertex* v : {&a, &b, &c}) {
            ground_.indices.push_back(uint32_t(ground_.vertices.size()) - chunk_.firstVertex);
            ground_.vertices.push_back(*v);
            widenChunk(chunk_, v->height);
        }
    }

    uint32_t indices() const { return uint32_t(ground_.indices.size()) - chunk_.firstIndex; }

private:
    TileGround& ground_;
    TileChunk& chunk_;
    std::unordered_map<uint32_t, uint32_t> copied_; // the old vertex number -> the new one
};

bool readFolderSet(TileStage& tiles)
{
    if (tiles.folderSet && tiles.folderSet->folder == tiles.folder)
        return true;
    tiles.folderSet = std::make_unique<TerrainSet>();
    std::string why;
    if (readTerrainTxt(*tiles.folderSet, tiles.folder, &why))
        return true;
    tiles.reason = "the folder's map could not be read to compare: " + why;
    tiles.folderSet.reset();
    return false;
}

// The built area's cells whose title kind differs from the folder's, with the title's kind.
std::vector<std::pair<uint32_t, uint32_t>> differingBuiltCells(const TerrainSet& set, const TileGround& ground,
                                                               const std::vector<uint16_t>& titleMap)
{
    std::vector<std::pair<uint32_t, uint32_t>> cells;
    for (uint32_t row = 0; row < ground.rows; ++row)
        for (uint32_t column = 0; column < ground.columns; ++column) {
            const size_t at = size_t(set.edgeCell(int64_t(ground.firstRow) + row, set.grid_height)) * set.grid_width +
                              size_t(set.edgeCell(int64_t(ground.firstColumn) + column, set.grid_width));
            const uint32_t title = titleMap[at] & kTileKindBits;
            if (title != (set.map[at] & kTileKindBits))
                cells.emplace_back(row * ground.columns + column, title);
        }
    return cells;
}

// Lays the title's kind in a cell of the chunk: its quads whose regions the atlas holds.
void layTitleKind(TileStage& tiles, const TerrainSet& set, const TileChunk& chunk, uint32_t cell, uint32_t kind,
                  ChunkRemake& remake)
{
    const TileGround& ground = *tiles.tileGround;
    const double c = std::round(double(ground.cellUnits));
    const double half = double(int64_t(c) / 2);
    const uint32_t column = cell % ground.columns, row = cell / ground.columns;
    const double centreX = (double(set.origin_x) + ground.firstColumn + column) * c + half - chunk.originX;
    const double centreZ = (double(set.origin_z) + ground.firstRow + row) * c + half - chunk.originZ;
    const TerrainKind& tileKind = set.kinds[kind - 1];
    for (const TerrainQuad& quad : tileKind.quads) {
        const auto found = tiles.regionNumbers.find(TileRegion::fromQuad(quad).key());
        if (found == tiles.regionNumbers.end())
            continue;
        const TileRegion& region = ground.regions[found->second];
        ++tiles.quadsLaid;
        TileVertex corners[4];
        for (size_t i = 0; i < 4; ++i) {
            if (quad.corners[i] >= tileKind.vertices.size())
                return;
            const std::array<int16_t, 3>& point = tileKind.vertices[quad.corners[i]];
            TileVertex& v = corners[i];
            v.x = float(point[0] + centreX);
            v.height = point[1];
            v.z = float(point[2] + centreZ);
            v.u = (float(quad.uv[2 * i]) - region.uMin + float(region.atlasX)) / float(ground.atlasWidth);
            v.v = (float(quad.uv[2 * i + 1]) - region.vMin + float(region.atlasY)) / float(ground.atlasHeight);
            v.colour = tileCornerColour(quad, i);
        }
        remake.layTriangle(corners[0], corners[1], corners[2]);
        remake.layTriangle(corners[2], corners[1], corners[3]);
    }
}

// Makes one chunk again: its triangles outside the overridden cells, then the title's kinds.
void remakeChunk(TileStage& tiles, const TerrainSet& set, uint32_t number,
                 const std::vector<std::pair<uint32_t, uint32_t>>& cells)
{
    TileGround& ground = *tiles.tileGround;
    const uint32_t k = std::max(ground.chunkCells, 1u);
    const double c = std::round(double(ground.cellUnits));
    const int32_t firstColumn = ground.firstColumn + int32_t(number % ground.chunksAcross * k);
    const int32_t firstRow = ground.firstRow + int32_t(number / ground.chunksAcross * k);
    const auto present = std::find_if(ground.chunks.begin(), ground.chunks.end(), [&](const TileChunk& chunk) {
        return chunk.firstColumn == firstColumn && chunk.firstRow == firstRow;
    });
    const bool exists = present != ground.chunks.end();
    TileChunk remade;
    if (exists) {
        remade = *present;
    } else {
        remade.firstColumn = firstColumn;
        remade.firstRow = firstRow;
        remade.originX = (double(set.origin_x) + firstColumn) * c;
        remade.originZ = (double(set.origin_z) + firstRow) * c;
        remade.extentX = remade.extentZ = float(double(k) * c);
    }
    ChunkRemake remake(ground, remade);
    // The cells of the chunk to drop, by their place within it.
    std::vector<uint8_t> dropped(size_t(k) * k, 0);
    const uint32_t chunkColumn = number % ground.chunksAcross * k, chunkRow = number / ground.chunksAcross * k;
    for (const auto& [cell, kind] : cells)
        dropped[size_t(cell / ground.columns - chunkRow) * k + (cell % ground.columns - chunkColumn)] = 1;
    if (exists) {
        const TileChunk from = *present;
        const auto inChunk = [&](double mean) { return size_t(std::clamp(std::floor(mean / c), 0.0, double(k - 1))); };
        for (uint32_t t = 0; t + 3 <= from.indexCount; t += 3) {
            const size_t first = size_t(from.firstIndex) + t;
            if (first + 3 > ground.indices.size())
                break;
            const uint32_t corners[3] = {ground.indices[first], ground.indices[first + 1], ground.indices[first + 2]};
            double x = 0, z = 0;
            bool inside = true;
            for (uint32_t corner : corners) {
                if (size_t(from.firstVertex) + corner >= ground.vertices.size()) {
                    inside = false;
                    break;
                }
                x += ground.vertices[size_t(from.firstVertex) + corner].x;
                z += ground.vertices[size_t(from.firstVertex) + corner].z;
            }
            if (!inside || dropped[inChunk(z / 3) * k + inChunk(x / 3)])
                continue;
            remake.copyTriangle(from, corners);
        }
    }
    for (const auto& [cell, kind] : cells)
        if (set.validKind(kind))
            layTitleKind(tiles, set, remade, cell, kind, remake);
    remade.indexCount = remake.indices();
    if (remade.indexCount == 0) {
        remade.lowest = exists ? present->lowest : 0;
        remade.highest = exists ? present->highest : 0;
        if (remade.highest < remade.lowest)
            remade.lowest = remade.highest = 0;
    }
    if (exists)
        *present = remade;
    else if (remade.indexCount > 0)
        ground.chunks.push_back(remade);
    ++tiles.chunksRemade;
}

} // namespace

bool compareTitleMap(TileStage& tiles, const std::vector<uint16_t>* titleMap)
{
    if (!titleMap || !tiles.tileGround || !tiles.tileGround->built)
        return false;
    if (tiles.comparedGeneration == tiles.followGeneration && *titleMap == tiles.lastTitleMap)
        return false;
    tiles.comparedGeneration = tiles.followGeneration;
    tiles.lastTitleMap = *titleMap;
    if (!readFolderSet(tiles))
        return false;
    const TerrainSet& set = *tiles.folderSet;
    if (titleMap->empty() || titleMap->size() != size_t(set.grid_width) * set.grid_height ||
        set.map.size() != titleMap->size()) {
        tiles.reason = "the title's map is not the folder's size";
        return false;
    }
    uint32_t differing = 0;
    for (size_t j = 0; j < titleMap->size(); ++j)
        differing += ((*titleMap)[j] & kTileKindBits) != (set.map[j] & kTileKindBits);
    tiles.cellsDiffering = differing;
    if (differing > kMostDifferingCells) {
        tiles.reason = tooManyDifferingCells(differing);
        return false;
    }
    tiles.reason.clear();
    TileGround& ground = *tiles.tileGround;
    std::vector<std::pair<uint32_t, uint32_t>> wanted = differingBuiltCells(set, ground, *titleMap);
    if (wanted == tiles.overrides)
        return false;
    if (!tiles.builtSaved) {
        tiles.savedVertices = ground.vertices.size();
        tiles.savedIndices = ground.indices.size();
        tiles.savedChunks = ground.chunks;
        tiles.builtSaved = true;
    }
    ground.vertices.resize(tiles.savedVertices);
    ground.indices.resize(tiles.savedIndices);
    ground.chunks = tiles.savedChunks;
    tiles.overrides = std::move(wanted);
    tiles.chunksRemade = tiles.quadsLaid = 0;
    // The backends hold the tile set by its generation, so a set put back as built is a new one too.
    ++tiles.generation;
    if (tiles.overrides.empty())
        return true;

    if (tiles.regionNumbers.empty())
        for (uint32_t i = 0; i < ground.regions.size(); ++i)
            tiles.regionNumbers.emplace(ground.regions[i].key(), i);
    const uint32_t k = std::max(ground.chunkCells, 1u);
    std::map<uint32_t, std::vector<std::pair<uint32_t, uint32_t>>> byChunk;
    for (const auto& override : tiles.overrides) {
        const uint32_t cell = override.first;
        byChunk[cell / ground.columns / k * ground.chunksAcross + cell % ground.columns / k].push_back(override);
    }
    for (const auto& [number, cells] : byChunk)
        remakeChunk(tiles, set, number, cells);
    return true;
}

} // namespace qv
