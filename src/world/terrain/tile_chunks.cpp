#include "world/terrain/tile_chunks.h"

#include "world/terrain/tile_ground.h"
#include "world/terrain/tile_mesh.h"

#include <algorithm>
#include <unordered_map>

namespace qv {

void cutTileChunks(TileMesh& mesh)
{
    TileGround& ground = mesh.ground;
    const uint32_t n = ground.chunkCells, columns = std::max(ground.columns, 1u);
    ground.chunksAcross = (ground.columns + n - 1) / n;
    ground.chunksDown = (ground.rows + n - 1) / n;
    std::vector<std::vector<uint32_t>> lists(size_t(ground.chunksAcross) * ground.chunksDown);
    for (uint32_t t = 0; t < mesh.triangles.size(); ++t) {
        const uint32_t cell = mesh.triangles[t].cell;
        lists[size_t(cell / columns / n) * ground.chunksAcross + cell % columns / n].push_back(t);
    }
    const double c = double(mesh.frame.cellEdge);
    for (uint32_t down = 0; down < ground.chunksDown; ++down)
        for (uint32_t across = 0; across < ground.chunksAcross; ++across) {
            const std::vector<uint32_t>& list = lists[size_t(down) * ground.chunksAcross + across];
            if (list.empty())
                continue;
            TileChunk chunk;
            chunk.firstColumn = ground.firstColumn + int32_t(across * n);
            chunk.firstRow = ground.firstRow + int32_t(down * n);
            chunk.originX = c * (double(chunk.firstColumn) + double(mesh.frame.offsetColumn));
            chunk.originZ = c * (double(chunk.firstRow) + double(mesh.frame.offsetRow));
            chunk.extentX = chunk.extentZ = float(double(n) * c);
            chunk.lowest = 1e30f;
            chunk.highest = -1e30f;
            chunk.firstIndex = uint32_t(ground.indices.size());
            chunk.firstVertex = uint32_t(ground.vertices.size());
            std::unordered_map<uint32_t, uint32_t> taken;
            for (uint32_t t : list)
                for (uint32_t corner : mesh.triangles[t].corners) {
                    const auto [at, added] = taken.try_emplace(corner,
                                                               uint32_t(ground.vertices.size()) - chunk.firstVertex);
                    if (added) {
                        const TileBuildVertex& v = mesh.vertices[corner];
                        TileVertex out;
                        out.x = float(double(v.x) - chunk.originX);
                        out.height = v.height;
                        out.z = float(double(v.z) - chunk.originZ);
                        out.u = v.u / float(ground.atlasWidth);
                        out.v = v.v / float(ground.atlasHeight);
                        out.colour = v.colour;
                        ground.vertices.push_back(out);
                        chunk.lowest = std::min(chunk.lowest, v.height);
                        chunk.highest = std::max(chunk.highest, v.height);
                    }
                    ground.indices.push_back(at->second);
                }
            chunk.indexCount = uint32_t(ground.indices.size()) - chunk.firstIndex;
            ground.chunks.push_back(chunk);
        }
}

} // namespace qv
