#include "world/city/structures/struct_chunks.h"

#include "world/city/structures/struct_mesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv {

namespace {

struct TriangleKey {
    int32_t zc;
    int32_t xc;
    uint32_t triangle;
};

// A chunk coordinate as a 32-bit integer, held to its range for a far or broken point.
int32_t chunkOf(float sum, float size)
{
    const double c = std::floor(double(sum) / 3 / size);
    if (!(c == c))
        return 0;
    return int32_t(
        std::clamp(c, double(std::numeric_limits<int32_t>::min()), double(std::numeric_limits<int32_t>::max())));
}

} // namespace

void chunkStructMesh(StructMesh& mesh, float size, std::vector<StructChunk>& chunks)
{
    chunks.clear();
    const size_t triangles = mesh.vertices.size() / kStructTriangleFloats;
    if (triangles == 0)
        return;
    std::vector<TriangleKey> keys(triangles);
    for (size_t i = 0; i < triangles; ++i) {
        const float* t = &mesh.vertices[i * kStructTriangleFloats];
        const float x = t[0] + t[kStructVertexFloats] + t[2 * kStructVertexFloats];
        const float z = t[2] + t[kStructVertexFloats + 2] + t[2 * kStructVertexFloats + 2];
        keys[i] = {chunkOf(z, size), chunkOf(x, size), uint32_t(i)};
    }
    std::stable_sort(keys.begin(), keys.end(), [](const TriangleKey& a, const TriangleKey& b) {
        return a.zc != b.zc ? a.zc < b.zc : a.xc < b.xc;
    });
    std::vector<float> sorted;
    sorted.reserve(triangles * kStructTriangleFloats);
    for (size_t k = 0; k < keys.size(); ++k) {
        if (k == 0 || keys[k].zc != keys[k - 1].zc || keys[k].xc != keys[k - 1].xc) {
            StructChunk chunk;
            chunk.firstVertex = uint32_t(sorted.size() / kStructVertexFloats);
            chunk.minX = chunk.minY = chunk.minZ = 1e30f;
            chunk.maxX = chunk.maxY = chunk.maxZ = -1e30f;
            chunks.push_back(chunk);
        }
        StructChunk& chunk = chunks.back();
        const float* t = &mesh.vertices[size_t(keys[k].triangle) * kStructTriangleFloats];
        sorted.insert(sorted.end(), t, t + kStructTriangleFloats);
        chunk.vertexCount += 3;
        for (size_t v = 0; v < 3; ++v) {
            const float* p = t + v * kStructVertexFloats;
            chunk.minX = std::min(chunk.minX, p[0]);
            chunk.maxX = std::max(chunk.maxX, p[0]);
            chunk.minY = std::min(chunk.minY, p[1]);
            chunk.maxY = std::max(chunk.maxY, p[1]);
            chunk.minZ = std::min(chunk.minZ, p[2]);
            chunk.maxZ = std::max(chunk.maxZ, p[2]);
        }
    }
    for (StructChunk& chunk : chunks)
        chunk.maxY += 400;
    mesh.vertices = std::move(sorted);
}

} // namespace qv
