#include "render/d3d12/model/d3d12_model_primitives.h"

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/d3d12/model/d3d12_model_material.h"
#include "render/d3d12/model/d3d12_model_notes.h"
#include "render/d3d12/model/d3d12_model_paint.h"
#include "render/d3d12/model/d3d12_model_slots.h"
#include "render/d3d12/model/d3d12_model_upload.h"
#include "render/d3d12/pipelines/d3d12_pipelines_door.h"
#include "render/model_pass/model_material.h"
#include "render/model_pass/placed_model_look.h"

#include <algorithm>

namespace qv {
namespace {

constexpr uint32_t kDrawBlockBytes = sizeof(ModelDrawBlock);
constexpr uint32_t kMorphSlot = 107;
constexpr uint32_t kNodesSlot = 110;
constexpr uint32_t kPreviousNodesSlot = 120;
constexpr uint32_t kProbesSlot = 124;
constexpr uint32_t kMaxMorphTargets = 8;
constexpr uint32_t kLastSlot = 126;
// The block's defaults: mdDecalFactor (row 11), mdParams (row 13) at 1, 1, 1, 1; mdLook.x
// (row 12) and mdLayer.x (row 27) at 1; mdLod.w (row 7) at -1.
constexpr size_t kLodRow = 7, kDecalFactorRow = 11, kLookRow = 12, kParamsRow = 13, kLayerRow = 27;
// The slice's rows (mdShadow0 to mdShadow3, rows 0 to 3) and its texel size (mdTexel.w).
constexpr size_t kTexelRow = 8;

constexpr uint32_t kDecalSlot = 109;

// The nine material samplers' registers (s7 to s15, by addressing) and the one-sampler draw's (s5).
constexpr uint32_t kFirstMaterialSampler = 7;
constexpr uint32_t kOneSampler = 5;

// The paint sheet a primitive draws with, its mapping, sample code, size and factors
// written into mdDecal0, mdDecal1, mdLook.z and mdDecalFactor; null (the block left alone)
// without one or when the texture chosen has no shader view.
const D3D12Texture* choosePaintSheet(const ModelAssetView& asset, const PlacedModelView& placed,
                                     const D3D12ModelGpu& copy, ModelDrawBlock& block)
{
    const DecalSource source = decalSource(asset, placed, copy.liveryTextures.size(), copy.materialTextures.size());
    const D3D12Texture* texture = source.kind == DecalSource::Kind::livery    ? &copy.liveryTextures[source.index]
                                  : source.kind == DecalSource::Kind::picture ? &copy.materialTextures[source.index]
                                                                              : nullptr;
    if (!texture || texture->shaderViewSlot == 0)
        return nullptr;
    writeDecal(asset, source, copy.textureWidths, copy.textureHeights, block);
    return texture;
}

// The painted pictures that were made, each standing in for the asset's picture of its index.
std::vector<ModelReplacementTexture> paintedPictures(const ModelPaintSet* paint)
{
    std::vector<ModelReplacementTexture> pictures;
    if (!paint)
        return pictures;
    for (size_t i = 0; i < paint->textures.size() && i < paint->ready.size(); ++i)
        if (paint->ready[i] != 0)
            // The set lends its textures to the draw state for the draw; it never writes them.
            pictures.push_back({int32_t(i), true, const_cast<D3D12Texture*>(&paint->textures[i])});
    return pictures;
}

} // namespace

ModelDrawBlock modelDrawDefaults()
{
    ModelDrawBlock block{};
    for (size_t row : {kDecalFactorRow, kParamsRow})
        std::fill_n(block.begin() + row * 4, 4, 1.0f);
    block[kLookRow * 4] = 1.0f;
    block[kLayerRow * 4] = 1.0f;
    // No self-shadow slice until the draw gives the model's own: slice 0 is another
    // model's, or no map at all, which would take the sun away.
    block[kLodRow * 4 + 3] = -1.0f;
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
                    const ModelSlotRecords& slots, const DrawOptions& options, const FormSweep& sweep, size_t primitive,
                    ModelNotes& notes, ModelDrawCounts& counts)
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
    const D3D12Texture* nodes = slots.nodesReady[slot] ? &slots.stagedNodes[slot] : &slots.residentNodes[slot];
    bind(kNodesSlot, nodes);
    // The motion form draws from where the model was: the frame before's nodes, or today's.
    if (form == ModelDrawForm::Motion)
        bind(kPreviousNodesSlot, slots.previousReady[slot] ? &slots.previousNodes[slot] : nodes);
    bind(kProbesSlot, slots.giLevel > 0 && slots.probes[slot].shaderViewSlot != 0 ? &slots.probes[slot] : nullptr);
    const int32_t shadowIndex = slots.shadowIndex[slot];
    const ModelShadowRecord* record = shadowIndex >= 0 && size_t(shadowIndex) < slots.shadows.size()
                                          ? &slots.shadows[size_t(shadowIndex)]
                                          : nullptr;
    const std::array<float, 16>* shadow = options.shadowOverride ? options.shadowOverride
                                          : record               ? &record->matrix
                                                                 : &kNoShadow;
    const uint32_t blockSize = modelDrawBlockSize(programs ? programs->largestConstants()[5] : 0);

    // A depth map needs the pixel program asked for only where its material cuts texels out:
    // the rest lay their depth without one, and read no texture for each of the map's many
    // texels.
    const bool depthMap = form == ModelDrawForm::SelfShadow || form == ModelDrawForm::FloorMap;
    const D3D12Program* const cutter = state.pixelAsked;

    const std::vector<ModelReplacementTexture> painted = paintedPictures(options.paint);
    // The material bound last and its form (none bound yet: below any index a primitive holds),
    // with the sampler a one-sampler draw of it would take.
    int64_t boundMaterial = INT64_MIN;
    bool boundAlternate = false;
    int32_t boundOneSampler = -1;
    const bool oneSamplerAllowed = form == ModelDrawForm::Opaque && options.oneSamplerPixel;
    const size_t first = form == ModelDrawForm::Glass ? primitive : 0;
    const size_t end = form == ModelDrawForm::Glass ? std::min(primitive + 1, asset.primitives.size())
                                                    : asset.primitives.size();
    for (size_t i = first; i < end; ++i) {
        const ModelPrimitiveView& p = asset.primitives[i];
        const int32_t role = primitiveRole(p.level, options.level, options.fadeLevel);
        const ModelMaterialView* material = p.material >= 0 && size_t(p.material) < asset.materials.size()
                                                ? &asset.materials[size_t(p.material)]
                                                : nullptr;
        const PrimitiveMaterial traits{material != nullptr, material && material->masked, material && material->glass,
                                       material && partCutAway(asset, p.material)};
        if (!formTakes(form, role, traits, sweep))
            continue;
        if (p.morphTargets > kMaxMorphTargets)
            notes.noteOnce(asset.name + ": a primitive has more than eight morph targets; the first eight are drawn");

        ModelDrawBlock block = modelDrawDefaults();
        writePlacedLook(placed, p, block);
        // Every draw carries its model's slice, which its shadow draws are drawn through and
        // its shading reads; a filler's constants keep them.
        std::copy(shadow->begin(), shadow->end(), block.begin());
        block[kLodRow * 4 + 3] = record ? float(shadowIndex) : -1.0f;
        block[kTexelRow * 4 + 3] = record ? record->texelSize : 0.0f;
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
            context.origin = options.eye;
            // A posed model's nozzles are always hollow; their flames burn when the frame
            // draws the exhausts.
            context.cavities = true;
            context.flames = options.flames;
            placed.filler->fillDraw(context, block);
        }
        writeConsoleLook(material, placed, options.consoleWithheld, block);
        const D3D12Texture* sheet = options.paintSheet && p.paintSheet ? choosePaintSheet(asset, placed, copy, block)
                                                                       : nullptr;
        block[kLayerRow * 4 + 2] = float(slot);
        block[kLayerRow * 4 + 3] = 0.0f;
        // Staged at the size the programs declare, the rest zeroed; the device's zero buffer
        // stands in when the ring has no room.
        state.constants[5] = gpu.uploadConstants(block.data(), kDrawBlockBytes, blockSize);
        if (options.paintSheet)
            bind(kDecalSlot, sheet);
        // Runs of primitives of one material keep its block and textures bound.
        const int64_t materialIndex = material ? p.material : -1;
        const bool alternate = options.alternateMaterial;
        if (materialIndex != boundMaterial || alternate != boundAlternate) {
            boundMaterial = materialIndex;
            boundAlternate = alternate;
            // The alternate form is the binding's base below half the console's look.
            ModelMaterialPass pass;
            pass.blend = alternate ? 0.0f : 1.0f;
            // The asset's materials in full where it gives them.
            const bool full = material && size_t(p.material) < asset.materialParts.size();
            const ModelMaterialBinding bound = bindModelMaterial(gpu, state, programs, copy,
                                                                 full       ? asset.materialParts[size_t(p.material)]
                                                                 : material ? modelMaterialPart(*material)
                                                                            : ModelMaterialPart{},
                                                                 painted.empty() ? nullptr : &painted, false, pass);
            boundOneSampler = oneSamplerOf(bound.block);
        }
        if (oneSamplerAllowed) {
            const int32_t sampler = oneSamplerOfDraw(boundOneSampler, block);
            state.pixelAsked = sampler >= 0 ? options.oneSamplerPixel : cutter;
            if (sampler >= 0) {
                const uint32_t id = state.samplers[kFirstMaterialSampler + uint32_t(sampler)];
                if (state.samplers[kOneSampler] != id) {
                    state.samplers[kOneSampler] = id;
                    state.samplersChanged = true;
                }
                ++counts.oneSampler;
            }
        }

        if (options.rasterPair) {
            const RasterPair& pair = material && material->doubleSided && options.doubleSidedPair
                                         ? *options.doubleSidedPair
                                         : *options.rasterPair;
            const D3D12_RASTERIZER_DESC* chosen = pair[p.winding == placed.mirrored ? 0 : 1];
            if (chosen)
                state.desc.raster = *chosen;
        }
        if (depthMap)
            state.pixelAsked = traits.masked ? cutter : nullptr;
        if (!state.drawIndexed(p.indexCount, 1, p.firstIndex, 0, 0)) {
            counts.refused++;
            counts.lastRefusal = state.failure;
        }
        if (options.drawnCounter)
            ++*options.drawnCounter;
        if (options.paintSheet && options.triangles)
            *options.triangles += p.indexCount / 3;
    }
    state.pixelAsked = cutter;
}

} // namespace qv
