#pragma once
// The lower mip levels of a texture drawn on the device from its top level: each level of
// each layer is one triangle that samples the level above through a view of that level
// alone. The textures the world samples at a distance are uploaded with their top level
// only and given their chain here. Also the two callers' shapes built on it: a square
// texture array made from CPU layers with its chain, and a rectangle patched into a
// texture with its chain made again. Three textures of one shape may take their chains
// together, each level of the three one triangle into three targets.

#include "platform/gfx/d3d12_api.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace qv {

class D3D12Gpu;
class D3D12Pipelines;
struct D3D12DrawState;
struct D3D12Program;
struct D3D12Texture;

class D3D12MipChain {
public:
    // The mip_chain group's programs (the one-texture and, when given, the three-texture pixel
    // program) and the linear clamp sampler (point between levels).
    void setPrograms(const D3D12Program* vertex, const D3D12Program* pixel, uint32_t sampler,
                     const D3D12Program* threePixel);
    // The sampler the chain wants: linear minification and magnification, point between
    // levels, clamped on all axes, every level, no bias.
    static uint32_t makeSampler(D3D12Gpu& gpu);

    // Draws every level below the top of every layer of a texture made with render-target
    // use; true for a texture of fewer than two levels (nothing drawn) or when every level
    // was drawn. Without the programs or a resource, false for two levels or more.
    [[nodiscard]] bool make(D3D12Gpu& gpu, D3D12Pipelines& pipelines, D3D12DrawState& drawState, D3D12Texture& texture);
    // The chains of three textures of one size, levels, layers, format and recorded state
    // drawn together: one rendering and one group of barriers a level in place of three,
    // each texel as make() draws it. Textures of different shapes, or no three-texture
    // program, take make() each. True when every level of the three was drawn.
    [[nodiscard]] bool makeThree(D3D12Gpu& gpu, D3D12Pipelines& pipelines, D3D12DrawState& drawState,
                                 const std::array<D3D12Texture*, 3>& textures);
    // A square array of side × side texels in `layers` layers (4 bytes a texel) with every
    // level, its layers' top levels from words `stride` words apart; false with the device's
    // refusal or "its mip chain was not made: " and the chain's reason.
    [[nodiscard]] bool makeSquareArray(D3D12Gpu& gpu, D3D12Pipelines& pipelines, D3D12DrawState& drawState,
                                       D3D12Texture& slot, uint32_t side, uint32_t layers, uint32_t format,
                                       const uint32_t* words, size_t stride, std::string& reason);
    // The rectangle's texels of a whole source image (rowLength texels a row) uploaded into
    // level 0 and, with remake, the chain drawn again; a refused chain's reason goes to
    // `groundReason` as "a patched texture's mip chain was not made again: ...".
    void patchTexture(D3D12Gpu& gpu, D3D12Pipelines& pipelines, D3D12DrawState& drawState, D3D12Texture& texture,
                      uint32_t x, uint32_t y, uint32_t width, uint32_t height, const void* source, uint32_t rowLength,
                      uint32_t bytesPerTexel, bool remake, std::string& groundReason);

    bool ready() const { return vertex_ && pixel_; }
    const std::string& reason() const { return reason_; }
    uint64_t chainsMade() const { return chainsMade_; }

    // The levels of a side: floor(log2 side) + 1, 1 for a side of 0 or 1.
    static uint32_t levelsFor(uint32_t side);

private:
    static constexpr size_t kMostTogether = 3;

    // Every level below the top of the textures (one, or three of one shape) drawn with the
    // pixel program, a target for each texture.
    [[nodiscard]] bool drawChains(D3D12Gpu& gpu, D3D12Pipelines& pipelines, D3D12DrawState& drawState,
                                  std::span<D3D12Texture* const> textures, const D3D12Program* pixel);
    // One level of every layer of the textures drawn from the level above; false when a view
    // slot, ring room or target slot ran out.
    bool drawLevel(D3D12Gpu& gpu, ID3D12GraphicsCommandList7* list, ID3D12PipelineState* pipeline,
                   D3D12_GPU_DESCRIPTOR_HANDLE samplerTable, std::span<D3D12Texture* const> textures, uint32_t level);

    const D3D12Program* vertex_ = nullptr;
    const D3D12Program* pixel_ = nullptr;
    const D3D12Program* threePixel_ = nullptr;
    uint32_t sampler_ = 0;
    std::string reason_;
    uint64_t chainsMade_ = 0;
};

} // namespace qv
