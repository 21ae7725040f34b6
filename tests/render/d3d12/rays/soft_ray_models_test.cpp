#include "render/d3d12/rays/soft_ray_models.h"

#include "render/model_pass/model_frame_views.h"
#include "render/model_pass/model_material.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace qv {
namespace {

// A vertex of 48 bytes: its position first, its node word at byte 44.
void addVertex(std::vector<uint8_t>& bytes, float x, float y, float z, uint32_t node)
{
    uint8_t v[ModelAssetView::vertexBytes] = {};
    const float p[3] = {x, y, z};
    std::memcpy(v, p, 12);
    std::memcpy(v + 44, &node, 4);
    bytes.insert(bytes.end(), v, v + sizeof v);
}

// Seven rows a node, the first three its transform: a move by (dx, dy, dz) at scale s.
void addNode(std::vector<float>& rows, float s, float dx, float dy, float dz)
{
    const float r[28] = {s, 0, 0, dx, 0, s, 0, dy, 0, 0, s, dz};
    rows.insert(rows.end(), r, r + 28);
}

struct Fixture {
    std::vector<uint8_t> vertices;
    std::vector<uint32_t> indices;
    std::vector<ModelPrimitiveView> primitives;
    std::vector<ModelMaterialView> materials;
    std::vector<float> nodeRows;
    ModelAssetView asset;
    PlacedModelView placed;

    // One unit triangle on node 0 and one on node 1 (its last index past the vertices in
    // the broken one), one primitive each, and a third primitive of level 1 only.
    Fixture()
    {
        addVertex(vertices, 0, 0, 0, 0);
        addVertex(vertices, 1, 0, 0, 0);
        addVertex(vertices, 0, 1, 0, 0);
        addVertex(vertices, 0, 0, 0, 1);
        addVertex(vertices, 1, 0, 0, 1);
        addVertex(vertices, 0, 0, 1, 1);
        indices = {0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 99};
        ModelPrimitiveView p;
        p.indexCount = 3;
        p.material = 0;
        primitives.push_back(p);
        p.firstIndex = 3;
        p.material = 1;
        primitives.push_back(p);
        p.firstIndex = 6;
        p.level = 1;
        primitives.push_back(p);
        p.firstIndex = 9;
        p.level = -1;
        primitives.push_back(p);
        ModelMaterialView red;
        red.factors = {1, 0, 0, 1};
        materials = {red, ModelMaterialView{}};
        addNode(nodeRows, 1, 10, 0, 0);
        addNode(nodeRows, 2, 0, 5, 0);
        asset.vertices = vertices;
        asset.indices = indices;
        asset.primitives = primitives;
        asset.materials = materials;
        placed.asset = &asset;
        placed.nodeRows = nodeRows;
    }
};

TEST(SoftRayModelsTest, TheModelsTrianglesAreWhereTheirNodesPlaceThemWithTheirLook)
{
    Fixture f;
    SoftRayTree tree;
    const std::vector<PlacedModelView> models = {f.placed};
    // The level-1 primitive is not drawn at level 0, the broken triangle is left out.
    ASSERT_EQ(addPlacedModels(tree, models, 127), 2u);
    const auto rows = tree.pack();
    // Node 0 moves its triangle to x 10: a ray down the z axis through (10.2, 0.2) meets it.
    const SoftRayHit first = SoftRayTree::trace(rows, {10.2f, 0.2f, -5.0f}, {0, 0, 1}, 100.0f);
    ASSERT_TRUE(first.hit);
    EXPECT_NEAR(first.distance, 5.0f, 1e-5f);
    EXPECT_EQ(first.look, 0xFF0000FFu);
    EXPECT_EQ(first.tag, 0u);
    // Node 1 doubles its triangle and lifts it to y 5: it lies in the plane y = 5 over x, z < 2.
    const SoftRayHit second = SoftRayTree::trace(rows, {1.5f, 20.0f, 0.2f}, {0, -1, 0}, 100.0f);
    ASSERT_TRUE(second.hit);
    EXPECT_NEAR(second.distance, 15.0f, 1e-5f);
    EXPECT_EQ(second.look, 0xFFFFFFFFu);
    // Where the unmoved triangles would be, nothing.
    EXPECT_FALSE(SoftRayTree::trace(rows, {0.2f, 0.2f, -5.0f}, {0, 0, 1}, 100.0f).hit);
}

TEST(SoftRayModelsTest, ModelsPastTheMostHiddenVariantsAndGlassAreLeftOut)
{
    Fixture f;
    f.materials[1].glass = true;
    f.primitives[0].variant = 3;
    f.primitives[0].morphTargets = 2;
    f.asset.materials = f.materials;
    f.asset.primitives = f.primitives;
    f.placed.asset = &f.asset;
    SoftRayTree tree;
    std::vector<PlacedModelView> models = {f.placed, f.placed};
    // What the tree took, as the depth check reports it: the parts taken (the morphed among
    // them), the shown parts the rays pass through, the models that gave a triangle.
    const auto counted = [](const SoftModelParts& p) {
        return std::array<uint32_t, 4>{p.taken, p.morphed, p.leftOut, p.models};
    };
    SoftModelParts parts;
    EXPECT_EQ(addPlacedModels(tree, models, 1, &parts), 0u); // variant 3 not shown, the other glass
    EXPECT_EQ(counted(parts), (std::array<uint32_t, 4>{0, 0, 2, 0})) << "the level-1 part is not shown";
    models[1].variants = {3, 0};
    parts = {};
    EXPECT_EQ(addPlacedModels(tree, models, 2, &parts), 1u);
    EXPECT_EQ(counted(parts), (std::array<uint32_t, 4>{1, 1, 4, 1}));
    const SoftRayHit hit = SoftRayTree::trace(tree.pack(), {10.2f, 0.2f, -5.0f}, {0, 0, 1}, 100.0f);
    ASSERT_TRUE(hit.hit);
    EXPECT_EQ(hit.tag, 1u); // the second model's slot
}

TEST(SoftRayModelsTest, APartItsMaterialCutsAwayWhollyIsLeftOut)
{
    // The first triangle's material in each case: cut out by alpha or not, its base alpha,
    // and a cut-off of its full material (none: the default of one half).
    struct Case {
        bool masked;
        float alpha;
        float cutoff;
        uint32_t triangles;
    };
    const Case cases[] = {
        {true, 0.0f, -1.0f, 1u},  // the course's ground under the bodies: cut away, never seen
        {true, 0.4f, -1.0f, 1u},  // under the default cut-off
        {true, 0.6f, -1.0f, 2u},  // kept: its texels may still be drawn
        {true, 0.6f, 0.7f, 1u},   // the full material's cut-off decides
        {false, 0.0f, -1.0f, 2u}, // an opaque material is drawn whatever its alpha
    };
    for (const Case& c : cases) {
        Fixture f;
        f.materials[0].masked = c.masked;
        f.materials[0].factors[3] = c.alpha;
        std::vector<ModelMaterialPart> parts;
        if (c.cutoff >= 0) {
            for (const ModelMaterialView& m : f.materials)
                parts.push_back(modelMaterialPart(m));
            parts[0].facts.alphaCutoff = c.cutoff;
        }
        f.asset.materials = f.materials;
        f.asset.materialParts = parts;
        SoftRayTree tree;
        const std::vector<PlacedModelView> models = {f.placed};
        EXPECT_EQ(addPlacedModels(tree, models, 127), c.triangles) << c.masked << " " << c.alpha << " " << c.cutoff;
        const SoftRayHit hit = SoftRayTree::trace(tree.pack(), {10.2f, 0.2f, -5.0f}, {0, 0, 1}, 100.0f);
        EXPECT_EQ(hit.hit, c.triangles == 2u) << c.alpha;
    }
}

} // namespace
} // namespace qv
