#include "render/d3d12/rays/soft_ray_models.h"

#include "render/model_pass/model_frame_views.h"
#include "render/model_pass/model_material.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace qv {
namespace {

constexpr size_t kNodeFloats = 28; // seven float4 rows a node, the first three its transform
constexpr size_t kNodeOffset = 44; // the vertex's node word (low 24 bits)

uint32_t byteOf(float v)
{
    return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// The material's base colour in the look's low three bytes, a matte roughness in the high.
uint32_t lookOf(const ModelAssetView& asset, int32_t material)
{
    if (material < 0 || size_t(material) >= asset.materials.size())
        return 0xFFFFFFFFu;
    const std::array<float, 4>& f = asset.materials[size_t(material)].factors;
    return byteOf(f[0]) | byteOf(f[1]) << 8 | byteOf(f[2]) << 16 | 0xFFu << 24;
}

// Whether the rays pass through the material: glass, a material the packages leave out of
// the rays, and one that cuts every texel away.
bool passedThrough(const ModelAssetView& asset, int32_t material)
{
    if (material < 0 || size_t(material) >= asset.materials.size())
        return false;
    const ModelMaterialView& view = asset.materials[size_t(material)];
    return view.skipRays || view.glass || cutAwayWholly(asset, material);
}

bool shown(const PlacedModelView& model, const ModelPrimitiveView& p)
{
    if (p.level >= 0 && p.level != model.level)
        return false;
    return p.variant < 0 || p.variant == model.variants[0] || p.variant == model.variants[1];
}

} // namespace

uint32_t addPlacedModels(SoftRayTree& tree, std::span<const PlacedModelView> models, size_t most, SoftModelParts* parts)
{
    SoftModelParts counted;
    const uint32_t before = tree.triangleCount();
    const size_t n = std::min(models.size(), most);
    std::vector<float> corners;
    for (size_t slot = 0; slot < n; ++slot) {
        const PlacedModelView& model = models[slot];
        if (!model.asset || model.nodeRows.size() < kNodeFloats)
            continue;
        const ModelAssetView& asset = *model.asset;
        const size_t vertices = asset.vertices.size() / ModelAssetView::vertexBytes;
        const size_t nodes = model.nodeRows.size() / kNodeFloats;
        const uint32_t modelBefore = tree.triangleCount();
        for (const ModelPrimitiveView& p : asset.primitives) {
            if (!shown(model, p))
                continue;
            if (passedThrough(asset, p.material)) {
                ++counted.leftOut;
                continue;
            }
            corners.clear();
            const size_t end = std::min<size_t>(size_t(p.firstIndex) + p.indexCount, asset.indices.size());
            for (size_t i = p.firstIndex; i + 3 <= end; i += 3) {
                if (std::max({asset.indices[i], asset.indices[i + 1], asset.indices[i + 2]}) >= vertices)
                    continue;
                for (size_t c = 0; c < 3; ++c) {
                    const uint8_t* vertex = asset.vertices.data() +
                                            size_t(asset.indices[i + c]) * ModelAssetView::vertexBytes;
                    float pos[3];
                    uint32_t nodeWord = 0;
                    std::memcpy(pos, vertex, 12);
                    std::memcpy(&nodeWord, vertex + kNodeOffset, 4);
                    const size_t node = std::min<size_t>(nodeWord & 0xFFFFFFu, nodes - 1);
                    const float* r = model.nodeRows.data() + node * kNodeFloats;
                    for (size_t k = 0; k < 3; ++k)
                        corners.push_back(r[k * 4] * pos[0] + r[k * 4 + 1] * pos[1] + r[k * 4 + 2] * pos[2] +
                                          r[k * 4 + 3]);
                }
            }
            tree.addMesh(corners, {}, uint32_t(slot), lookOf(asset, p.material));
            ++counted.taken;
            counted.morphed += p.morphTargets > 0 ? 1 : 0;
        }
        counted.models += tree.triangleCount() > modelBefore ? 1 : 0;
    }
    if (parts) {
        parts->taken += counted.taken;
        parts->morphed += counted.morphed;
        parts->leftOut += counted.leftOut;
        parts->models += counted.models;
    }
    return tree.triangleCount() - before;
}

} // namespace qv
