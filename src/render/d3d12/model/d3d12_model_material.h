#pragma once
// Binding a model part's material for the Direct3D 12 model pass: the sixteen material
// textures chosen from the replacement set or the model's own, and the ModelMaterial block
// at b6. The model pass's bindMaterial is this, over its device and draw state.

#include "render/model_pass/model_material.h"

#include <array>
#include <cstdint>
#include <vector>

namespace qv {

class D3D12Gpu;
class D3D12Programs;
struct D3D12DrawState;
struct D3D12ModelGpu;
struct D3D12Texture;

// A replacement texture that may stand in for one of a model's own: the index it replaces
// and whether it is loaded.
struct ModelReplacementTexture {
    int32_t id = -1;
    bool present = false;
    D3D12Texture* texture = nullptr;
};

// What the pass tells the binding: how far the console's look is blended in (below 0.5 a
// part's alternative base is drawn), whether the pass takes second bases, and whether it
// turns the parts' emission off.
struct ModelMaterialPass {
    float blend = 1.0f;
    bool secondBase = false;
    bool emissiveOff = false;
};

// The material registers: slots 0-12 at t90-t102, 13-15 at t111-t113.
constexpr uint32_t modelMaterialRegister(uint32_t slot)
{
    return slot < 13 ? 90 + slot : 111 + (slot - 13);
}

// What a binding chose: each slot's texture (null for none), the block, and the base.
struct ModelMaterialBinding {
    std::array<D3D12Texture*, 16> textures{};
    ModelMaterialBlock block{};
    ModelBaseChoice base = ModelBaseChoice::Own;
    uint64_t blockAddress = 0;
};

// The texture index of each slot: with base-only only slot 0 has one; slot 0 takes the
// alternative base while the blend is below 0.5, else the second base where the pass and
// the part both ask for it, each only when it names a texture.
std::array<int32_t, 16> chooseMaterialIndices(const ModelMaterialPart& part, const ModelMaterialPass& pass,
                                              bool baseOnly, ModelBaseChoice& base);

// Binds the part's textures and block on the draw state (textures changed). The block is
// staged at least 768 bytes and as large as any program declares b6; the fallback buffer
// stands in when the ring refuses it.
ModelMaterialBinding bindModelMaterial(D3D12Gpu& gpu, D3D12DrawState& drawState, const D3D12Programs* programs,
                                       const D3D12ModelGpu& copy, const ModelMaterialPart& part,
                                       const std::vector<ModelReplacementTexture>* replacements, bool baseOnly,
                                       const ModelMaterialPass& pass);

// The material sampler (its addressing, 0 to 8: U × 3 + V) through which the opaque
// program may read every texture of the part bound with the block, -2 where it filters none,
// or -1. The program reads slots 0 to 4, and slot 14 where the block asks for a black body's
// heat: each must be absent or filtered (not read nearest), and all those filtered of one
// addressing.
int32_t oneSamplerOf(const ModelMaterialBlock& block);

// The sampler a one-sampler draw of that part binds, with the per-draw block (its decal, mdDecal1.w,
// read through the same rule), 0 where nothing is filtered; -1 where the draw reads through no one sampler,
// as a draw in the console's look (mdLook.w) never is.
int32_t oneSamplerOfDraw(int32_t materialSampler, const std::array<float, 112>& draw);

} // namespace qv
