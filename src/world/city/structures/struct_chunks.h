#pragma once
// The structure mesh sorted into square chunks of the ground, each with its run of vertices
// and its box, so that the drawing can leave out what lies out of view.

#include <cstdint>
#include <vector>

namespace qv {

struct StructMesh;

struct StructChunk {
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0; // a multiple of 3
    float minX = 0, maxX = 0;
    float minY = 0, maxY = 0; // maxY is held 400 larger
    float minZ = 0, maxZ = 0;

    bool operator==(const StructChunk&) const = default;
};

// Reorders the mesh's whole triangles by the chunk (size world units a side) their centroid
// falls in, rows of chunks along z first, then x, triangles of one chunk in their order, and
// replaces the chunk list with one chunk a run.
void chunkStructMesh(StructMesh& mesh, float size, std::vector<StructChunk>& chunks);

} // namespace qv
