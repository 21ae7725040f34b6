#include "render/d3d12/device/d3d12_structure_rig.h"

#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/d3d12/model/d3d12_model_rays.h"
#include "render/d3d12/model/d3d12_model_rows.h"
#include "render/d3d12/model/d3d12_model_upload.h"

#include <bit>
#include <cmath>

namespace qv::test {
namespace {

uint32_t bits(float f)
{
    return std::bit_cast<uint32_t>(f);
}

// On a device of tier 1.2, a model's copy with raw views of its two buffers and two
// textures (16 x 16 and 4 x 4).
struct RowsRig {
    StructureRig rig;
    D3D12ModelGpu copy;
    D3D12Texture vertexBuffer;
    D3D12Texture indexBuffer;

    explicit RowsRig(bool rawViews = true)
    {
        std::string error;
        EXPECT_TRUE(rig.gpu.createGpuBuffer(vertexBuffer, 4800, 0, false, &error)) << error;
        EXPECT_TRUE(rig.gpu.createGpuBuffer(indexBuffer, 400, 0, false, &error)) << error;
        if (rawViews) {
            EXPECT_TRUE(rig.gpu.makeRawView(copy.vertexView, vertexBuffer.resource.Get(), 1200));
            EXPECT_TRUE(rig.gpu.makeRawView(copy.indexView, indexBuffer.resource.Get(), 100));
        }
        copy.materialTextures.push_back(rig.committed(16, 16));
        copy.materialTextures.push_back(rig.committed(4, 4));
        copy.textureWidths = {16, 4};
        copy.textureHeights = {16, 4};
    }
    // The rows of one primitive whose material takes texture slot 0.
    void rowsOfOneTexturedPrimitive(D3D12ModelRows& rows)
    {
        RtMaterial m;
        m.baseTexture.slot = 0;
        const std::vector<RtMaterial> materials{m};
        const std::vector<RtPrimitive> primitives{{0, 0, false}};
        rows.reset(0, {}, 0, 0);
        rows.geometryRows(copy, primitives, materials, {}, false, false);
    }
};

TEST(D3D12ModelRowsTest, APrimitivesNineRowsNameItsBuffersTexturesAndFactors)
{
    RowsRig r;
    RtMaterial textured;
    textured.baseColour = {0.5f, 0.25f, 1, 0.75f};
    textured.metallic = 0.2f;
    textured.roughness = 0.7f;
    textured.alphaMask = true;
    textured.alphaCutoff = 0.3f;
    textured.doubleSided = true;
    textured.baseTexture = {0, 1, {2, 0, 0.5f, 0, 2, 0.25f}};
    textured.metalRoughTexture = {1, 1, {2, 0, 0.5f, 0, 2, 0.25f}}; // the same mapping
    textured.emissiveTexture = {1, 0, {1, 0, 0, 0, 1, 0}};          // another: not used
    textured.emissive = {1, 0.5f, 0.25f};
    textured.emissiveStrength = 4;
    const std::vector<RtMaterial> materials{textured};
    const std::vector<RtPrimitive> primitives{{36, 0, false}, {90, -1, true}};

    D3D12ModelRows rows;
    rows.reset(0, {}, 0, 0);
    RtPlacementLook look;
    look.colourScale = 0.8f;
    EXPECT_EQ(rows.geometryRows(r.copy, primitives, materials, look, false, false), 0u);
    ASSERT_EQ(rows.rows().size(), 18u);
    const auto& g = rows.rows();
    EXPECT_EQ(bits(g[0][0]), 0u) << "the vertex buffer first in the table";
    EXPECT_EQ(bits(g[0][1]), 1u);
    EXPECT_EQ(bits(g[0][2]), 36u);
    EXPECT_EQ(int32_t(bits(g[0][3])), 2) << "the base texture after the buffers";
    EXPECT_EQ(g[1], textured.baseColour);
    EXPECT_EQ(g[2][0], 0.2f);
    EXPECT_EQ(g[2][1], 0.7f);
    EXPECT_EQ(g[2][2], 0.3f);
    EXPECT_EQ(int32_t(bits(g[2][3])), 3);
    EXPECT_EQ(g[3], (std::array<float, 4>{2, 0, 0.5f, 3}));
    EXPECT_EQ(g[4][1], 2.0f);
    EXPECT_EQ(g[4][2], 0.25f);
    EXPECT_EQ(int32_t(bits(g[4][3])), -1) << "the emissive texture's mapping differs";
    EXPECT_EQ(g[5], (std::array<float, 4>{4, 2, 1, 0}));
    EXPECT_EQ(g[6], (std::array<float, 4>{1, 1, 1, 0})) << "no vertex colours: nothing painted";
    EXPECT_EQ(g[7], (std::array<float, 4>{}));
    EXPECT_EQ(g[8], (std::array<float, 4>{4, 2, 0, 0})) << "half log2 of 256 and of 16";
    // The default material: no textures, no cut-off, vertex colours scaled.
    EXPECT_EQ(int32_t(bits(g[9][3])), -1);
    EXPECT_EQ(g[11][2], 0.0f);
    EXPECT_EQ(g[15][3], -0.8f);
    EXPECT_EQ(rows.table().size(), 4u);

    EXPECT_EQ(rows.geometryRows(r.copy, primitives, materials, look, false, false), 0u) << "shared";
    EXPECT_EQ(rows.rows().size(), 18u);
    look.colourScale = 1;
    EXPECT_EQ(rows.geometryRows(r.copy, primitives, materials, look, false, false), 18u);
    EXPECT_EQ(rows.table().size(), 4u) << "each resource once";
}

TEST(D3D12ModelRowsTest, ACopyWithoutRawViewsMarksNoSurface)
{
    RowsRig r(false);
    D3D12ModelRows rows;
    r.rowsOfOneTexturedPrimitive(rows);
    EXPECT_EQ(bits(rows.rows()[0][0]), 0xFFFFFFFFu);
    EXPECT_EQ(bits(rows.rows()[0][1]), 0xFFFFFFFFu);
    EXPECT_EQ(int32_t(bits(rows.rows()[0][3])), -1);
    EXPECT_TRUE(rows.table().empty());
}

TEST(D3D12ModelRowsTest, PaintLampsAndLiveriesChangeTheRows)
{
    RowsRig r;
    RtMaterial own;
    own.paintSwitch = 1;
    own.paintColour = {0.1f, 0.2f, 0.3f};
    RtMaterial paintable;
    paintable.paintable = true;
    paintable.roughness = 0.9f;
    paintable.baseTexture.slot = 1;
    RtMaterial lamp;
    lamp.lamp = true;
    lamp.emissive = {1, 1, 1};
    lamp.beam = {0.5f, 0.25f};
    lamp.beamIndex = 2;
    lamp.side = -1;
    lamp.beamFactor = 0.5f;
    RtMaterial listed;
    listed.listedEmitter = true;
    const std::vector<RtMaterial> materials{own, paintable, lamp, listed};
    const std::vector<RtPrimitive> primitives{{0, 0, true}, {0, 1, false}, {0, 2, false}, {0, 3, false}};

    D3D12ModelRows rows;
    rows.reset(1, {0.9f, 0.8f, 0.7f}, 2, 1);
    EXPECT_FLOAT_EQ(rows.passLook().paintRoughness, std::pow(1 + 0.5595f * 4, 0.25f));
    D3D12LiveryTextures livery;
    livery.slots.resize(2);
    livery.slots[1] = r.rig.committed(8, 8);
    livery.widths = {0, 8};
    livery.heights = {0, 8};
    RtPlacementLook look;
    look.colourScale = 0.5f;
    look.livery = &livery;
    look.lampValues = {{1, 0, 0, 1}, {1, 0, 0, 1}, {0.25f, 0, 0, 4}, {1, 0, 0, 1}};
    rows.geometryRows(r.copy, primitives, materials, look, false, true);
    const auto& g = rows.rows();
    EXPECT_EQ(g[6], (std::array<float, 4>{0.1f, 0.2f, 0.3f, 0.5f})) << "its own paint over vertex colours";
    EXPECT_EQ(g[15], (std::array<float, 4>{0.9f, 0.8f, 0.7f, 1})) << "the pass's paint";
    EXPECT_FLOAT_EQ(g[11][1], rows.passLook().paintRoughness);
    EXPECT_EQ(rows.table()[size_t(bits(g[9][3]))], &livery.slots[1]) << "the livery's replacement";
    EXPECT_EQ(g[17][0], 3.0f) << "half log2 of 8 x 8";
    EXPECT_EQ(g[23], (std::array<float, 4>{0.25f, 0.25f, 0.25f, 1})) << "a lamp at its lamp value";
    EXPECT_EQ(g[25], (std::array<float, 4>{0.5f, 0.25f, -3, 1})) << "beam strength held to 1";
    EXPECT_EQ(g[32][3], 2.0f) << "a listed emitter when the pass lists them";

    D3D12ModelRows off;
    off.reset(0, {}, 0, 0);
    look.lampValues.clear();
    off.geometryRows(r.copy, primitives, materials, look, true, false);
    EXPECT_EQ(off.rows()[23], (std::array<float, 4>{0, 0, 0, 1})) << "lamps switched off";
    EXPECT_EQ(off.rows()[25][3], 0.5f) << "no lamp values: 1 x the beam factor";
    EXPECT_EQ(off.rows()[32][3], 0.0f);
    EXPECT_EQ(off.rows()[15][3], 0.0f) << "no paint override: a paintable material is not painted";
}

TEST(D3D12ModelRowsTest, TheTableTakesTheGroundAndTheForestAndIsStaged)
{
    RowsRig r;
    D3D12ModelRows rows;
    r.rowsOfOneTexturedPrimitive(rows);
    D3D12Texture colour = r.rig.committed(8, 8);
    D3D12Texture height = r.rig.committed(8, 8);
    D3D12Texture leaves = r.rig.committed(8, 8);
    RtTableSources sources;
    sources.groundLookup = true;
    sources.worldListed = true;
    sources.groundColour = &colour;
    sources.groundHeight = &height;
    sources.forestReady = true;
    sources.forestVertices = &r.vertexBuffer;
    sources.forestIndices = &r.indexBuffer;
    sources.leafTexture = &leaves;
    rows.makeTables(r.rig.gpu, sources);
    EXPECT_TRUE(rows.worldTables());
    EXPECT_EQ(rows.groundEntries(), (std::array<uint32_t, 2>{3, 4}));
    EXPECT_TRUE(rows.forestTables());
    EXPECT_EQ(rows.forestEntries(), (std::array<uint32_t, 4>{5, 6, 7, 0})) << "no trunk texture";
    EXPECT_TRUE(rows.tableReady());
    EXPECT_EQ(rows.rowView().width, 9u);
    EXPECT_EQ(colour.layout, D3D12_BARRIER_LAYOUT_SHADER_RESOURCE);
    EXPECT_EQ(r.vertexBuffer.access, d3d12_state::geometryRead.access);

    D3D12ModelRows bare;
    bare.reset(0, {}, 0, 0);
    sources.groundHeight = nullptr;
    sources.forestReady = false;
    bare.makeTables(r.rig.gpu, sources);
    EXPECT_FALSE(bare.worldTables());
    EXPECT_FALSE(bare.forestTables());
    EXPECT_FALSE(bare.tableReady()) << "no rows, no table";
}

TEST(D3D12ModelRowsTest, TheFramesBuildStartsEachPlacementsInstancesAtItsFirstRow)
{
    RowsRig r;
    RtMaterial m;
    m.baseTexture.slot = 0;
    const std::vector<RtMaterial> materials{m};
    const std::vector<RtPrimitive> primitives{{0, 0, false}, {6, 0, false}};
    std::vector<RtModelNode> nodes(1);
    nodes[0].hasLevel = true;
    nodes[0].firstGeometry = 1;
    const std::vector<std::array<float, 12>> matrices{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}};
    RtSceneFrame scene;
    for (float scale : {1.0f, 1.0f, 0.5f}) {
        RtPlacement p;
        p.hasCopy = true;
        p.nodes = &nodes;
        p.matrices = &matrices;
        scene.levels.placements.push_back(p);
        RtPlacementSurface s{&r.copy, primitives, materials, {}};
        s.look.colourScale = scale;
        scene.surfaces.push_back(s);
    }
    scene.rayTracingAsked = true;
    scene.paintSwitch = 1;
    scene.paintColour = {0.5f, 0.5f, 0.5f};
    scene.paintParameters = {0, 1};
    D3D12ModelRays rays;
    updateTopLevel(r.rig.gpu, rays, scene, 9);
    ASSERT_TRUE(rays.topLevels.ready()) << rays.topLevels.reason();
    EXPECT_EQ(rays.rows.rows().size(), 2u * 2u * RT_GEOM_ROWS) << "the first two placements share their rows";
    EXPECT_EQ(scene.levels.placements[1].firstRow, 0u);
    EXPECT_EQ(scene.levels.placements[2].firstRow, 18u);
    EXPECT_TRUE(rays.rows.tableReady());
    EXPECT_FLOAT_EQ(rays.rows.passLook().paintRoughness, 1.0f);
    EXPECT_EQ(rays.topLevels.modelInstances(), 3u);

    scene.rayTracingAsked = false;
    std::string reason;
    ASSERT_TRUE(buildTopLevel(r.rig.gpu, rays, scene, reason)) << reason;
    EXPECT_TRUE(rays.rows.rows().empty()) << "no rows without ray tracing";
    EXPECT_EQ(scene.levels.placements[2].firstRow, 0u);
    EXPECT_FALSE(rays.rows.tableReady());
}

TEST(D3D12ModelRowsTest, APlacementNamingNoNodesTakesItsCopysNodeLevelsBuiltOnce)
{
    RowsRig r;
    r.copy.vertexBuffer.gpuAddress = r.vertexBuffer.resource->GetGPUVirtualAddress();
    r.copy.vertexBuffer.bytes = 4800;
    r.copy.indexBuffer.gpuAddress = r.indexBuffer.resource->GetGPUVirtualAddress();
    r.copy.indexBuffer.bytes = 400;
    const std::vector<ModelPrimitiveView> primitives = {{0, 6, -1, -1, false, 0, -1, 0},
                                                        {6, 3, -1, -1, false, 0, -1, 1}};
    ModelAssetView asset;
    asset.primitives = primitives;
    const std::vector<std::array<float, 12>> matrices(2, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0});
    RtSceneFrame scene;
    for (int i = 0; i < 2; ++i) {
        RtPlacement p;
        p.hasCopy = true;
        p.matrices = &matrices;
        scene.levels.placements.push_back(p);
        RtPlacementSurface s;
        s.copy = &r.copy;
        s.asset = &asset;
        scene.surfaces.push_back(s);
    }
    D3D12ModelRays rays;
    updateTopLevel(r.rig.gpu, rays, scene, 3);
    ASSERT_TRUE(rays.topLevels.ready()) << rays.topLevels.reason();
    EXPECT_TRUE(r.copy.levels.built);
    EXPECT_EQ(r.copy.levels.structureOffsets, (std::vector<uint64_t>{0, 512})) << "two nodes, 2 and 1 triangles";
    EXPECT_EQ(scene.levels.placements[1].nodes, &r.copy.levels.nodes);
    EXPECT_EQ(scene.levels.placements[0].poolAddress, r.copy.levels.buffer.gpuAddress);
    EXPECT_EQ(rays.topLevels.modelInstances(), 4u) << "a node each, twice";
    EXPECT_EQ(rays.topLevels.geometrySum(), 4u) << "two primitives each";
    EXPECT_EQ(rays.topLevels.levelSum(), 4u);
    EXPECT_EQ(r.rig.gpu.rtCounters().structuresBuilt, 3u) << "the copy's two levels once, then the top level";
}

} // namespace
} // namespace qv::test
