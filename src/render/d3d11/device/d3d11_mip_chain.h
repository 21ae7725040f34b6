#pragma once
// Builds the lower mip levels of a texture on the GPU: each level of every slice is drawn
// from the level above it with a pair of programs of our own. Three textures of one shape
// may take their chains together, each level of the three one triangle into three targets.

#include "platform/gfx/d3d11_context.h"
#include "platform/gfx/d3d11_device.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace qv {

struct ShaderLogHandle;

class D3D11MipChain {
public:
    // Compiles the programs and makes the sampler, block and states; false with the reason.
    [[nodiscard]] bool create(plat::gfx::D3d11Device& device, const ShaderLogHandle& shaders, std::string& error);
    // Builds every level below level 0 of every slice of a 2D texture or texture array; the
    // context's state is put back afterwards. False when the chain is not ready, the texture
    // cannot be drawn into and read, or a view or map was refused.
    bool build(plat::gfx::D3d11Context* context, plat::gfx::D3d11Texture2D* texture);
    // The chains of three textures of one size, levels, slices and format drawn together: a
    // draw a level and slice in place of three, each texel as build() draws it. Textures of
    // different shapes take build() each. True when every level of the three was built.
    bool buildThree(plat::gfx::D3d11Context* context, const std::array<plat::gfx::D3d11Texture2D*, 3>& textures);

    bool ready() const { return ready_; }
    uint64_t chainsBuilt() const { return chainsBuilt_; }

    // The size of a level: the texture's side shifted right by the level, at least 1.
    static uint32_t levelSide(uint32_t side, uint32_t level);

private:
    static constexpr size_t kMostTogether = 3;

    // Every level below the top of the textures (one, or three of one shape) drawn with the
    // pixel program, a target for each texture.
    bool buildChains(plat::gfx::D3d11Context* context, std::span<plat::gfx::D3d11Texture2D* const> textures,
                     plat::gfx::D3d11Shader* pixel);
    bool buildLevel(plat::gfx::D3d11Context& context, std::span<plat::gfx::D3d11Texture2D* const> textures,
                    uint32_t level);

    plat::gfx::Ref<plat::gfx::D3d11Device> device_;
    plat::gfx::Ref<plat::gfx::D3d11Shader> vertexProgram_;
    plat::gfx::Ref<plat::gfx::D3d11Shader> pixelProgram_;
    plat::gfx::Ref<plat::gfx::D3d11Shader> threePixelProgram_;
    plat::gfx::Ref<plat::gfx::D3d11SamplerState> sampler_;
    plat::gfx::Ref<plat::gfx::D3d11Buffer> block_;
    plat::gfx::Ref<plat::gfx::D3d11RasterizerState> rasterizer_;
    plat::gfx::Ref<plat::gfx::D3d11DepthStencilState> depthState_;
    plat::gfx::Ref<plat::gfx::D3d11BlendState> blend_;
    bool ready_ = false;
    uint64_t chainsBuilt_ = 0;
};

} // namespace qv
