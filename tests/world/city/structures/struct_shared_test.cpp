#include "world/city/structures/struct_shared.h"

#include "world/city/structures/struct_mesh.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qv {
namespace {

// Each index names a kept vertex whose twelve floats are the flat vertex's bits: the indexed
// mesh draws exactly the flat mesh's triangles.
void expectSameTriangles(const std::vector<float>& flat, const StructSharedMesh& shared)
{
    ASSERT_EQ(shared.indices.size(), flat.size() / kStructVertexFloats);
    for (size_t i = 0; i < shared.indices.size(); ++i) {
        ASSERT_LT(size_t(shared.indices[i]) * kStructVertexFloats, shared.vertices.size());
        EXPECT_EQ(std::memcmp(&shared.vertices[shared.indices[i] * kStructVertexFloats], &flat[i * kStructVertexFloats],
                              kStructVertexFloats * sizeof(float)),
                  0)
            << "vertex " << i;
    }
}

TEST(StructSharedTest, VerticesAlikeInEveryBitAreKeptOnceAndTheRestApart)
{
    StructMesh mesh;
    // Two quads side by side: each a pair of triangles over four corners; the second's corners
    // on the shared edge face another way, so they are kept apart from the first's.
    addStructQuad(mesh, {0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, kStructConcrete);
    addStructQuad(mesh, {1, 0, 0}, {1, -1, 0}, {1, -1, 1}, {1, 0, 1}, kStructConcrete);
    // A vertex whose normal differs only in the sign of a zero, the first again, and a
    // trailing part.
    std::vector<float> flat = mesh.vertices;
    const std::vector<float> first(flat.begin(), flat.begin() + kStructVertexFloats);
    flat.insert(flat.end(), first.begin(), first.end());
    flat[flat.size() - kStructVertexFloats + 4] = -flat[flat.size() - kStructVertexFloats + 4];
    flat.insert(flat.end(), first.begin(), first.end());
    const std::vector<float> whole = flat;
    flat.insert(flat.end(), first.begin(), first.begin() + 5);

    const StructSharedMesh shared = shareStructVertices(flat);
    expectSameTriangles(whole, shared);
    EXPECT_EQ(shared.vertices.size(), 9 * kStructVertexFloats)
        << "four corners a quad, the signed zero's vertex apart, the first again kept once";
    EXPECT_EQ(std::vector<uint32_t>(shared.indices.begin(), shared.indices.begin() + 6),
              (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(shared.indices.back(), 0u);

    const std::vector<float> part(flat.begin(), flat.begin() + 7);
    EXPECT_TRUE(shareStructVertices(part).indices.empty());
    EXPECT_TRUE(shareStructVertices(part).vertices.empty());
}

} // namespace
} // namespace qv
