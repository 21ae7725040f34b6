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

// The sampler a code filters through (0 to 8), -2 for none (no texture), -1 for a read
// nearest or a code out of range.
int32_t codeSampler(float word)
{
    if (!(word >= 0.0f && word < 64.0f))
        return -1;
    const uint32_t code = uint32_t(word + 0.5f);
    if (code == 0)
        return -2;
    return code < 10 ? int32_t(code - 1) : -1;
}

// The sampler two readers share: none beside any, -1 where they differ or either cannot.
int32_t joined(int32_t a, int32_t b)
{
    if (a == -1 || b == -1)
        return -1;
    if (a == -2)
        return b;
    if (b == -2)
        return a;
    return a == b ? a : -1;
}

} // namespace

int32_t oneSamplerOf(const ModelMaterialBlock& block)
{
    int32_t sampler = -2;
    const auto slotCode = [&](size_t slot) { return block[12 + slot * 2][3]; };
    for (size_t slot = 0; slot < 5; ++slot)
        sampler = joined(sampler, codeSampler(slotCode(slot)));
    if (block[8][3] > 0.5f)
        sampler = joined(sampler, codeSampler(slotCode(14)));
    return sampler;
}

int32_t oneSamplerOfDraw(int32_t materialSampler, const std::array<float, 112>& draw)
{
    constexpr size_t kDecalCode = 10 * 4 + 3, kConsoleLook = 12 * 4 + 3;
    if (materialSampler == -1 || draw[kConsoleLook] > 0.5f)
        return -1;
    const int32_t sampler = joined(materialSampler, codeSampler(draw[kDecalCode]));
    return sampler == -2 ? 0 : sampler;
}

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
