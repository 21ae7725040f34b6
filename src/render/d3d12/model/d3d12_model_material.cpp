#include "render/d3d12/model/d3d12_model_material.h"

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/model/d3d12_model_pass.h"
#include "render/d3d12/pipelines/d3d12_pipelines_door.h"

#include <algorithm>

namespace qv {

namespace {

constexpr uint32_t kMaterialSlot = 6;
constexpr uint32_t kLeastStaged = 768;

D3D12Texture* findTexture(const D3D12ModelGpu& copy, const std::vector<ModelReplacementTexture>* replacements,
                          int32_t index)
{
    if (index < 0)
        return nullptr;
    if (replacements)
        for (const ModelReplacementTexture& r : *replacements)
            if (r.id == index && r.present && r.texture)
                return r.texture;
    if (size_t(index) < copy.materialTextures.size()) {
        // The copy lends its textures to the draw state for the draw; it never writes them.
        auto& texture = const_cast<D3D12Texture&>(copy.materialTextures[size_t(index)]);
        if (texture.shaderViewSlot != 0)
            return &texture;
    }
    return nullptr;
}

} // namespace

std::array<int32_t, 16> chooseMaterialIndices(const ModelMaterialPart& part, const ModelMaterialPass& pass,
                                              bool baseOnly, ModelBaseChoice& base)
{
    std::array<int32_t, 16> indices;
    indices.fill(-1);
    base = ModelBaseChoice::Own;
    if (pass.blend < 0.5f && part.alternativeBase.texture >= 0) {
        indices[0] = part.alternativeBase.texture;
        base = ModelBaseChoice::Alternative;
    } else if (pass.secondBase && part.secondBaseFlag && part.secondBase.texture >= 0) {
        indices[0] = part.secondBase.texture;
        base = ModelBaseChoice::Second;
    } else {
        indices[0] = part.slots[0].texture;
    }
    if (!baseOnly)
        for (size_t s = 1; s < 16; ++s)
            indices[s] = part.slots[s].texture;
    return indices;
}

ModelMaterialBinding bindModelMaterial(D3D12Gpu& gpu, D3D12DrawState& drawState, const D3D12Programs* programs,
                                       const D3D12ModelGpu& copy, const ModelMaterialPart& part,
                                       const std::vector<ModelReplacementTexture>* replacements, bool baseOnly,
                                       const ModelMaterialPass& pass)
{
    ModelMaterialBinding out;
    const std::array<int32_t, 16> indices = chooseMaterialIndices(part, pass, baseOnly, out.base);
    std::array<bool, 16> present{};
    for (size_t s = 0; s < 16; ++s) {
        out.textures[s] = findTexture(copy, replacements, indices[s]);
        present[s] = out.textures[s] != nullptr;
    }
    fillMaterialBlock(part, present, out.block, out.base);
    if (pass.emissiveOff && part.emissiveFlag)
        std::fill(out.block[1].begin(), out.block[1].begin() + 3, 0.0f);

    const uint32_t declared = programs ? programs->largestConstants()[kMaterialSlot] : 0;
    out.blockAddress = gpu.uploadConstants(out.block.data(), uint32_t(sizeof out.block),
                                           std::max(kLeastStaged, declared));
    drawState.constants[kMaterialSlot] = out.blockAddress;
    for (uint32_t s = 0; s < 16; ++s)
        drawState.textures[modelMaterialRegister(s)] = out.textures[s];
    drawState.texturesChanged = true;
    return out;
}

void D3D12ModelPass::bindMaterial(const D3D12ModelGpu& copy, const ModelMaterialPart& part,
                                  const std::vector<ModelReplacementTexture>* replacements, bool baseOnly,
                                  const ModelMaterialPass& pass)
{
    if (gpu_ && drawState_)
        bindModelMaterial(*gpu_, *drawState_, programList_, copy, part, replacements, baseOnly, pass);
}

} // namespace qv
