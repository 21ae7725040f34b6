#include "render/d3d12/d3d12_model_primitives.h"

#include "render/d3d12/d3d12_draw_state.h"
#include "render/d3d12/d3d12_gpu.h"
#include "render/d3d12/d3d12_model_frame.h"
#include "render/d3d12/d3d12_model_notes.h"
#include "render/d3d12/d3d12_model_slots.h"
#include "render/d3d12/d3d12_model_upload.h"
#include "render/d3d12/d3d12_programs.h"

#include <algorithm>

namespace qv {
namespace {

constexpr uint32_t kDrawBlockBytes = sizeof(ModelDrawBlock);
constexpr uint32_t kMorphSlot = 107;
constexpr uint32_t kNodesSlot = 110;
constexpr uint32_t kProbesSlot = 124;
constexpr uint32_t kMaxMorphTargets = 8;
constexpr uint32_t kLastSlot = 126;
// The block's defaults: mdDecalFactor (row 11), mdParams (row 13) at 1, 1, 1, 1; mdLook.x
// (row 12) and mdLayer.x (row 27) at 1.
constexpr size_t kDecalFactorRow = 11, kLookRow = 12, kParamsRow = 13, kLayerRow = 27;

} // namespace

ModelDrawBlock modelDrawDefaults()
{
    ModelDrawBlock block{};
    for (size_t row : {kDecalFactorRow, kParamsRow})
        std::fill_n(block.begin() + row * 4, 4, 1.0f);
    block[kLookRow * 4] = 1.0f;
    block[kLayerRow * 4] = 1.0f;
    return block;
}

uint32_t modelDrawBlockSize(uint32_t declared)
{
    const uint64_t size = std::max<uint64_t>(kDrawBlockBytes, declared);
    const uint64_t rounded = (size + 255) / 256 * 256;
    return rounded > UINT32_MAX ? 256 : uint32_t(rounded);
}

void drawPrimitives(D3D12Gpu& gpu, D3D12DrawState& state, const D3D12Programs* programs, ModelDrawForm form,
                    const PlacedModelView& placed, const D3D12ModelGpu& copy, uint32_t slot,
                    const ModelSlotRecords& slots, const ModelDrawOptions& options, const FormSweep& sweep,
                    size_t primitive, ModelNotes& notes, ModelDrawCounts& counts)
{
    // Each form keeps its own zero record for a slot without one.
    static const std::array<float, 16> kNoShadow{};
    const ModelAssetView& asset = *placed.asset;
    state.vertexBuffer = {copy.vertexBuffer.gpuAddress, UINT(copy.vertexBuffer.bytes),
                          UINT(ModelAssetView::vertexBytes)};
    state.indexBuffer = {copy.indexBuffer.gpuAddress, UINT(copy.indexBuffer.bytes / 4 * 4), DXGI_FORMAT_R32_UINT};
    const bool morphOn = copy.streamView.shaderViewSlot != 0;
    const auto bind = [&state](uint32_t at, const D3D12Texture* texture) {
        D3D12Texture* held = const_cast<D3D12Texture*>(texture);
        if (state.textures[at] != held) {
            state.textures[at] = held;
            state.texturesChanged = true;
        }
    };
    bind(kMorphSlot, morphOn ? &copy.streamView : nullptr);
    slot = std::min(slot, kLastSlot);
    bind(kNodesSlot, slots.nodesReady[slot] ? &slots.stagedNodes[slot] : &slots.residentNodes[slot]);
    bind(kProbesSlot, slots.giLevel > 0 && slots.probes[slot].shaderViewSlot != 0 ? &slots.probes[slot] : nullptr);
    const int32_t shadowIndex = slots.shadowIndex[slot];
    const ModelShadowRecord* record = shadowIndex >= 0 && size_t(shadowIndex) < slots.shadows.size()
                                          ? &slots.shadows[size_t(shadowIndex)]
                                          : nullptr;
    const std::array<float, 16>* shadow = options.shadowOverride ? options.shadowOverride
                                          : record               ? &record->matrix
                                                                 : &kNoShadow;
    const uint32_t blockSize = modelDrawBlockSize(programs ? programs->largestConstants()[5] : 0);

    const size_t first = form == ModelDrawForm::Glass ? primitive : 0;
    const size_t end = form == ModelDrawForm::Glass ? std::min(primitive + 1, asset.primitives.size())
                                                    : asset.primitives.size();
    for (size_t i = first; i < end; ++i) {
        const ModelPrimitiveView& p = asset.primitives[i];
        const int32_t role = primitiveRole(p.level, options.level, options.fadeLevel);
        const ModelMaterialView* material = p.material >= 0 && size_t(p.material) < asset.materials.size()
                                                ? &asset.materials[size_t(p.material)]
                                                : nullptr;
        const PrimitiveMaterial traits{material != nullptr, material && material->masked, material && material->glass};
        if (!formTakes(form, role, traits, sweep))
            continue;
        if (p.morphTargets > kMaxMorphTargets)
            notes.noteOnce(asset.name + ": a primitive has more than eight morph targets; the first eight are drawn");

        ModelDrawBlock block = modelDrawDefaults();
        if (placed.filler) {
            ModelDrawContext context;
            context.primitive = i;
            context.role = role;
            context.level = options.level;
            context.shadow = shadow;
            context.shadowIndex = shadowIndex;
            context.shadowTexel = shadowIndex >= 0 && record ? record->texelSize : 0.0f;
            context.morphView = morphOn;
            context.widths = copy.textureWidths;
            context.heights = copy.textureHeights;
            placed.filler->fillDraw(context, block);
        }
        block[kLayerRow * 4 + 2] = float(slot);
        block[kLayerRow * 4 + 3] = 0.0f;
        // Staged at the size the programs declare, the rest zeroed; the device's zero buffer
        // stands in when the ring has no room.
        state.constants[5] = gpu.uploadConstants(block.data(), kDrawBlockBytes, blockSize);

        if (options.rasterPair) {
            const RasterPair& pair = material && material->doubleSided && options.doubleSidedPair
                                         ? *options.doubleSidedPair
                                         : *options.rasterPair;
            const D3D12_RASTERIZER_DESC* chosen = pair[p.winding == placed.mirrored ? 0 : 1];
            if (chosen)
                state.desc.raster = *chosen;
        }
        if (!state.drawIndexed(p.indexCount, 1, p.firstIndex, 0, 0)) {
            counts.refused++;
            counts.lastRefusal = state.failure;
        }
        if (options.drawnCounter)
            ++*options.drawnCounter;
        if (options.triangles)
            *options.triangles += p.indexCount / 3;
    }
}

} // namespace qv
