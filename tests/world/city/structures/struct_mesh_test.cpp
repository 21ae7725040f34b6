#include "world/city/structures/struct_mesh.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

std::array<float, 3> normalOf(const StructMesh& mesh, size_t vertex)
{
    const float* v = &mesh.vertices[vertex * kStructVertexFloats];
    return {v[4], v[5], v[6]};
}

TEST(StructMeshTest, QuadsTakeTheirNormalAndSkipWhenFlat)
{
    StructMesh mesh;
    const float uv[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    addStructQuad(mesh, {0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}, kStructCladding, uv);
    ASSERT_EQ(mesh.vertices.size(), 6 * kStructVertexFloats);
    EXPECT_EQ(mesh.triangleCount(), 2u);
    // (Q - P) x (S - P) = (0, 0, 1) x (1, 0, 0) = (0, 1, 0).
    EXPECT_EQ(normalOf(mesh, 0), (std::array<float, 3>{0, 1, 0}));
    // P, Q, R then P, R, S with their own uv; the material as a float.
    const float expected[6][3] = {{0, 1, 2}, {0, 3, 4}, {1, 5, 6}, {0, 1, 2}, {1, 5, 6}, {1, 7, 8}};
    for (size_t k = 0; k < 6; ++k) {
        const float* v = &mesh.vertices[k * kStructVertexFloats];
        EXPECT_EQ(v[0], expected[k][0]) << k;
        EXPECT_EQ(v[7], expected[k][1]) << k;
        EXPECT_EQ(v[8], expected[k][2]) << k;
        EXPECT_EQ(v[3], 18.0f);
    }
    // P, Q and S in a line: the normal of (R - P) x (S - P).
    StructMesh leaning;
    addStructQuad(leaning, {0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {2, 0, 0}, kStructConcrete);
    ASSERT_EQ(leaning.triangleCount(), 2u);
    EXPECT_EQ(normalOf(leaning, 0), (std::array<float, 3>{0, 1, 0}));
    // Four points on a line: nothing.
    StructMesh flat;
    addStructQuad(flat, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, kStructConcrete);
    EXPECT_TRUE(flat.vertices.empty());
}

TEST(StructMeshTest, BoxesBeamsAndStrips)
{
    StructMesh walls, capped;
    addStructBox(walls, 0, 0, 1, 0, 2, 1, 0, -3, kStructConcrete, false, false);
    addStructBox(capped, 0, 0, 1, 0, 2, 1, 0, -3, kStructConcrete, true, true);
    EXPECT_EQ(walls.vertices.size() / kStructVertexFloats, 24u);
    EXPECT_EQ(capped.vertices.size() / kStructVertexFloats, 36u);
    // Both caps share one corner order, so their normals face the same way.
    EXPECT_EQ(normalOf(capped, 24), normalOf(capped, 30));
    const StructColour tone = {0.25f, 0.5f, 0.75f};
    StructMesh coloured;
    addStructBox(coloured, 0, 0, 0, 1, 1, 1, 0, 1, kStructTinted, true, false, &tone);
    for (size_t k = 0; k < coloured.vertices.size() / kStructVertexFloats; ++k)
        EXPECT_EQ(coloured.vertices[k * kStructVertexFloats + 9], 0.25f);

    StructMesh beam;
    addStructBeam(beam, {1, 2, 3}, {1, 2, 3}, 0.5f, kStructSteel);
    EXPECT_TRUE(beam.vertices.empty());
    addStructBeam(beam, {0, 0, 0}, {0, -4, 0}, 0.5f, kStructSteel);
    ASSERT_EQ(beam.triangleCount(), 8u);
    // A vertical beam's faces lie along x and z.
    for (size_t k = 0; k < 24; ++k) {
        const auto n = normalOf(beam, k);
        EXPECT_EQ(n[1], 0);
        EXPECT_NEAR(std::fabs(n[0]) + std::fabs(n[2]), 1, 1e-6);
    }

    // A strip along x from (0, 0, 0) to (10, 0, 0), two metres a unit.
    const std::vector<float> points = {0, 0, 0, 10, 0, 0};
    const std::vector<float> tangents = {1, 0, 1, 0};
    const std::vector<float> along = {0, 20};
    const std::vector<uint32_t> next = {1, 1};
    StructMesh swept;
    const StructStrip addStructStrip(points, tangents, 2, along, next, swept);
    addStructStrip(0, 4, 0, 4, 0, 4, 2, 4, 2, kStructBarrier, 0, 2, 0, 2);
    ASSERT_EQ(swept.triangleCount(), 2u);
    // P: lateral 4 m is z + 2 units; R: rise 2 m at the far end is y - 1.
    EXPECT_EQ(swept.vertices[2], 2);
    EXPECT_EQ(swept.vertices[2 * kStructVertexFloats], 10);
    EXPECT_EQ(swept.vertices[2 * kStructVertexFloats + 1], -1);
    EXPECT_EQ(swept.vertices[2 * kStructVertexFloats + 7], 20);
    // A strip whose profile points coincide at both ends is nothing.
    addStructStrip(0, 1, 1, 1, 1, 1, 1, 1, 1, kStructBarrier, 0, 0, 0, 0);
    EXPECT_EQ(swept.triangleCount(), 2u);
}

TEST(StructMeshTest, EveryMaterialHasItsName)
{
    const auto names = structMaterialNames();
    ASSERT_EQ(names.size(), 18u);
    EXPECT_EQ(names[0].id, 0u);
    EXPECT_EQ(names[0].name, "CONCRETE");
    EXPECT_EQ(names[1].id, 2u);
    EXPECT_EQ(names[8].name, "TINTED");
    EXPECT_EQ(names[9].id, 10u);
    EXPECT_EQ(names[9].name, "SEATS");
    EXPECT_EQ(names[17].id, 18u);
    EXPECT_EQ(names[17].name, "CLADDING");
}

} // namespace
} // namespace qv
