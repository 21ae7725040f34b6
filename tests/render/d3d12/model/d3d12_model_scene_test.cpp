// The frame's own scene made from the placed models: each placement with a copy takes the
// copy's node levels, its nodes' matrices and its primitives in the order the levels were
// built from, and the top level is built over them.
#include "render/d3d12/device/d3d12_structure_rig.h"

#include "render/d3d12/model/d3d12_model_rays.h"
#include "render/d3d12/model/d3d12_model_scene.h"
#include "render/d3d12/model/d3d12_model_upload.h"
#include "render/model_pass/model_frame_views.h"

namespace qv::test {
namespace {

// A copy of 100 vertices and 100 indices on the rig's device, and an asset of two nodes:
// node 1 draws the first primitive (6 indices, material 1), node 0 the second (3 indices).
struct SceneRig {
    explicit SceneRig(uint32_t tier = D3D12_RAYTRACING_TIER_1_2) : rig(tier)
    {
        std::string error;
        EXPECT_TRUE(rig.gpu.createGpuBuffer(vertices, 4800, 0, false, &error)) << error;
        EXPECT_TRUE(rig.gpu.createGpuBuffer(indices, 400, 0, false, &error)) << error;
        copy.vertexBuffer.gpuAddress = vertices.resource->GetGPUVirtualAddress();
        copy.vertexBuffer.bytes = 4800;
        copy.indexBuffer.gpuAddress = indices.resource->GetGPUVirtualAddress();
        copy.indexBuffer.bytes = 400;
        primitives = {{0, 6, 1, -1, false, 0, -1, 1}, {6, 3, -1, -1, false, 0, -1, 0}};
        materials.resize(2);
        materials[1].factors = {0.5f, 0.25f, 1, 1};
        materials[1].picture = 3;
        materials[1].masked = true;
        materials[1].doubleSided = true;
        materials[1].lamp = true;
        materials[1].mapping = {2, 0, 0.5f, 0, 2, 0};
        asset.primitives = primitives;
        asset.materials = materials;
        for (int n = 0; n < 2; ++n)
            for (int r = 0; r < 28; ++r)
                rows.push_back(float(n * 100 + r));
        PlacedModelView view;
        view.asset = &asset;
        view.nodeRows = rows;
        view.colourScale = 0.75f;
        view.variants = {2, 0};
        view.pinned = true;
        placed = {view, PlacedModelView{}};
    }

    StructureRig rig;
    D3D12Texture vertices;
    D3D12Texture indices;
    D3D12ModelGpu copy;
    std::vector<ModelPrimitiveView> primitives;
    std::vector<ModelMaterialView> materials;
    ModelAssetView asset;
    std::vector<float> rows;
    std::vector<PlacedModelView> placed;
};

TEST(D3D12ModelSceneTest, ThePlacedModelsGiveTheTopLevelTheirNodes)
{
    SceneRig r;
    RtSceneFrame scene;
    scene.ownMatrices.resize(5); // a frame before's lists are let go
    D3D12ModelGpu* copies[] = {&r.copy, nullptr};
    placeSceneModels(r.rig.gpu, r.placed, copies, scene);
    ASSERT_EQ(scene.levels.placements.size(), 2u);
    ASSERT_EQ(scene.surfaces.size(), 2u);
    EXPECT_TRUE(r.copy.levels.built) << "the copy's levels built on its first frame";
    const RtPlacement& p = scene.levels.placements[0];
    EXPECT_TRUE(p.hasCopy);
    EXPECT_EQ(p.nodes, &r.copy.levels.nodes);
    EXPECT_EQ(p.poolAddress, r.copy.levels.buffer.gpuAddress);
    EXPECT_EQ(p.levels, 2u);
    EXPECT_EQ(p.geometries, 2u);
    EXPECT_EQ(p.variant, 2);
    EXPECT_TRUE(p.still) << "a pinned model does not move";
    ASSERT_NE(p.matrices, nullptr);
    ASSERT_EQ(p.matrices->size(), 2u);
    EXPECT_EQ((*p.matrices)[1][0], 100.0f) << "node 1's transform is its first three rows";
    EXPECT_EQ((*p.matrices)[1][11], 111.0f);
    const RtPlacementSurface& s = scene.surfaces[0];
    EXPECT_EQ(s.copy, &r.copy);
    EXPECT_EQ(s.asset, &r.asset);
    EXPECT_FLOAT_EQ(s.look.colourScale, 0.75f);
    ASSERT_EQ(s.primitives.size(), 2u);
    EXPECT_EQ(s.primitives[0].firstIndex, 6u) << "node 0's primitive first, as the levels were built";
    EXPECT_EQ(s.primitives[1].firstIndex, 0u);
    EXPECT_EQ(s.primitives[1].material, 1);
    EXPECT_TRUE(s.primitives[1].vertexColours);
    ASSERT_EQ(s.materials.size(), 2u);
    const RtMaterial& m = s.materials[1];
    EXPECT_EQ(m.baseColour, (std::array<float, 4>{0.5f, 0.25f, 1, 1}));
    EXPECT_EQ(m.baseTexture.slot, 3);
    EXPECT_EQ(m.baseTexture.transform, (std::array<float, 6>{2, 0, 0.5f, 0, 2, 0}));
    EXPECT_TRUE(m.alphaMask && m.doubleSided && m.lamp);
    EXPECT_FALSE(scene.levels.placements[1].hasCopy) << "a model without an asset";
    EXPECT_EQ(scene.surfaces[1].copy, nullptr);

    scene.rayTracingAsked = true;
    D3D12ModelRays rays;
    updateTopLevel(r.rig.gpu, rays, scene, 4);
    ASSERT_TRUE(rays.topLevels.ready()) << rays.topLevels.reason();
    EXPECT_EQ(rays.topLevels.modelInstances(), 2u) << "one instance a node";
    EXPECT_EQ(rays.rows.rows().size(), 2u * RT_GEOM_ROWS) << "a primitive's rows each";
    EXPECT_EQ(rays.topLevels.modelSpheres().size(), 1u);

    // The next frame fills it again; the copy's levels are not built twice.
    const uint64_t built = r.rig.gpu.rtCounters().structuresBuilt;
    placeSceneModels(r.rig.gpu, r.placed, copies, scene);
    EXPECT_EQ(scene.levels.placements.size(), 2u);
    EXPECT_EQ(r.rig.gpu.rtCounters().structuresBuilt, built);
}

TEST(D3D12ModelSceneTest, BelowTierOneOneNothingIsPlaced)
{
    SceneRig r(D3D12_RAYTRACING_TIER_1_0);
    RtSceneFrame scene;
    D3D12ModelGpu* copies[] = {&r.copy, nullptr};
    placeSceneModels(r.rig.gpu, r.placed, copies, scene);
    EXPECT_TRUE(scene.levels.placements.empty());
    EXPECT_FALSE(r.copy.levels.built) << "no level asked of a device without ray queries";
}

} // namespace
} // namespace qv::test
