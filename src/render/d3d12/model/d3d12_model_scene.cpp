#include "render/d3d12/model/d3d12_model_scene.h"

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/model/d3d12_model_node_levels.h"
#include "render/d3d12/model/d3d12_model_rays.h"
#include "render/d3d12/model/d3d12_model_upload.h"
#include "render/model_pass/model_frame_views.h"

#include <algorithm>

namespace qv {
namespace {

constexpr size_t kSceneNodeFloats = 28; // seven float4 rows a node, the first three its transform
constexpr size_t kSceneSlots = 127;

} // namespace

RtMaterial rtMaterialOf(const ModelMaterialView& material)
{
    RtMaterial m;
    m.baseColour = material.factors;
    m.alphaMask = material.masked;
    m.doubleSided = material.doubleSided;
    m.baseTexture.slot = material.picture;
    m.baseTexture.transform = material.mapping;
    m.lamp = material.lamp;
    return m;
}

void placeSceneModels(D3D12Gpu& gpu, std::span<const PlacedModelView> placed, std::span<D3D12ModelGpu* const> copies,
                      RtSceneFrame& scene)
{
    scene.levels.placements.clear();
    scene.surfaces.clear();
    scene.ownMatrices.clear();
    scene.ownPrimitives.clear();
    scene.ownMaterials.clear();
    if (gpu.features().raytracingTier < D3D12_RAYTRACING_TIER_1_1)
        return;
    const size_t n = std::min({placed.size(), copies.size(), kSceneSlots});
    // Sized first: the placements and surfaces keep pointers into these lists.
    scene.ownMatrices.resize(n);
    scene.ownPrimitives.resize(n);
    scene.ownMaterials.resize(n);
    for (size_t b = 0; b < n; ++b) {
        const PlacedModelView& view = placed[b];
        D3D12ModelGpu* copy = copies[b];
        RtPlacement p;
        RtPlacementSurface s;
        p.variant = view.variants[0];
        p.bodyKind = view.bodyKind;
        p.still = view.pinned;
        if (view.asset && copy) {
            const ModelAssetView& asset = *view.asset;
            buildModelNodeLevels(gpu, *copy, asset, scene.alphaTest, copy->levels);
            const ModelNodeLevels& levels = copy->levels;
            p.hasCopy = true;
            p.nodes = &levels.nodes;
            p.poolAddress = levels.buffer.gpuAddress;
            p.levels = uint32_t(levels.structureOffsets.size());
            p.geometries = levels.primitives;
            p.morphedGeometries = levels.morphedPrimitives;
            p.primitivesLeftOut = levels.leftOut;

            std::vector<std::array<float, 12>>& matrices = scene.ownMatrices[b];
            for (size_t at = 0; at + kSceneNodeFloats <= view.nodeRows.size(); at += kSceneNodeFloats) {
                std::array<float, 12>& m = matrices.emplace_back();
                std::copy_n(view.nodeRows.begin() + ptrdiff_t(at), 12, m.begin());
            }
            p.matrices = &matrices;

            // Every copy's vertex carries a colour, which the draws scale by the model's
            // colour scale; the rows do the same.
            std::vector<RtPrimitive>& primitives = scene.ownPrimitives[b];
            for (int32_t i : levels.primitiveOrder) {
                const ModelPrimitiveView& primitive = asset.primitives[size_t(i)];
                primitives.push_back({primitive.firstIndex, primitive.material, true});
            }
            std::vector<RtMaterial>& materials = scene.ownMaterials[b];
            for (const ModelMaterialView& material : asset.materials)
                materials.push_back(rtMaterialOf(material));
            s.copy = copy;
            s.primitives = primitives;
            s.materials = materials;
            s.look.colourScale = view.colourScale;
            s.asset = &asset;
        }
        scene.levels.placements.push_back(p);
        scene.surfaces.push_back(std::move(s));
    }
}

} // namespace qv
