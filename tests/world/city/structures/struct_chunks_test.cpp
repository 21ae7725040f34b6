#include "world/city/structures/struct_chunks.h"
#include "world/city/structures/struct_mesh.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// A flat triangle whose centroid lies at (x, z), its material the tag it is known by.
void addTriangle(StructMesh& mesh, float x, float z, float tag)
{
    for (const auto& [dx, dz] : {std::pair{-1.0f, -1.0f}, std::pair{2.0f, -1.0f}, std::pair{-1.0f, 2.0f}}) {
        const float v[12] = {x + dx, -tag, z + dz, tag, 0, -1, 0, 0, 0, 0, 0, 0};
        mesh.vertices.insert(mesh.vertices.end(), v, v + 12);
    }
}

float tagOf(const StructMesh& mesh, size_t triangle)
{
    return mesh.vertices[triangle * kStructTriangleFloats + 3];
}

TEST(StructChunksTest, TrianglesGoToTheirChunks)
{
    std::vector<StructChunk> chunks = {StructChunk{}};
    StructMesh empty;
    chunkStructMesh(empty, 4096, chunks);
    EXPECT_TRUE(chunks.empty());

    StructMesh mesh;
    addTriangle(mesh, 4096, 10, 1);    // chunk (1, 0)
    addTriangle(mesh, 4095.9f, 10, 2); // chunk (0, 0)
    addTriangle(mesh, -0.1f, 10, 3);   // chunk (-1, 0)
    addTriangle(mesh, 100, 5000, 4);   // chunk (0, 1)
    addTriangle(mesh, 4200, 20, 5);    // chunk (1, 0), after the first of it
    addTriangle(mesh, 2000, 30, 6);    // chunk (0, 0)
    const size_t floats = mesh.vertices.size();
    chunkStructMesh(mesh, 4096, chunks);
    EXPECT_EQ(mesh.vertices.size(), floats);
    ASSERT_EQ(chunks.size(), 4u);
    const std::vector<float> order = {3, 2, 6, 1, 5, 4};
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(tagOf(mesh, i), order[i]) << i;
    EXPECT_EQ(chunks[0].firstVertex, 0u);
    EXPECT_EQ(chunks[0].vertexCount, 3u);
    EXPECT_EQ(chunks[1].firstVertex, 3u);
    EXPECT_EQ(chunks[1].vertexCount, 6u);
    EXPECT_EQ(chunks[3].firstVertex, 15u);
    // The box of chunk (0, 0): triangles 2 and 6, max y 400 up from the highest vertex.
    EXPECT_FLOAT_EQ(chunks[1].minX, 1999);
    EXPECT_FLOAT_EQ(chunks[1].maxX, 4097.9f);
    EXPECT_EQ(chunks[1].minY, -6);
    EXPECT_EQ(chunks[1].maxY, 398);
    EXPECT_EQ(chunks[1].minZ, 9);
    EXPECT_EQ(chunks[1].maxZ, 32);
}

} // namespace
} // namespace qv
