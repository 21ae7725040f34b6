#pragma once
// The advanced sun's passes on the Direct3D 11 device: light shafts streaming from the sun
// into a buffer of their own, and a bloom chain of six levels from the sun's pixels and the
// frame's bright parts, each one full-screen triangle of the post program.

#include "platform/gfx/d3d11_context.h"
#include "platform/gfx/d3d11_device.h"
#include "render/sun_show.h"

#include <array>
#include <cstdint>
#include <string>

namespace qv {

struct ShaderLogHandle;

class D3D11SunShow {
public:
    static constexpr uint32_t bloomLevels = 6;

    // Compiles the post program's passes and makes the sampler, block and states; false with
    // the reason.
    [[nodiscard]] bool create(plat::gfx::D3d11Device& device, const ShaderLogHandle& shaders, std::string& error);
    // The bloom chain and the shaft buffer for a source of this size, made again only when
    // the size changes; false when the device refuses them.
    [[nodiscard]] bool makePlanes(uint32_t sourceWidth, uint32_t sourceHeight);
    // The shafts (or a cleared buffer), then the bloom chain down and up (or a cleared level
    // 0), from the source and its layer mask, with the atmosphere's block at b3. The
    // context's state is put back. False when the show or its planes are not ready.
    bool draw(plat::gfx::D3d11Context& context, const SunShowStages& stages, PostConstants block,
              plat::gfx::D3d11ShaderResourceView* source, plat::gfx::D3d11ShaderResourceView* mask,
              uint32_t sourceWidth, uint32_t sourceHeight, plat::gfx::D3d11Buffer* atmosphere);

    // The final composite into the target: the source with the bloom, the shafts and the
    // ghosts added (or the debug view the block's mode names), the source, bloom level 0,
    // the mask and the shafts at t0 to t3. The context's state is put back.
    bool composite(plat::gfx::D3d11Context& context, plat::gfx::D3d11RenderTargetView& target, uint32_t width,
                   uint32_t height, PostConstants block, plat::gfx::D3d11ShaderResourceView* source,
                   plat::gfx::D3d11ShaderResourceView* mask, uint32_t sourceWidth, uint32_t sourceHeight,
                   plat::gfx::D3d11Buffer* atmosphere);

    // A level's width or height: level 0 half the source's, at least 4; each further level
    // half the one before, at least 2.
    static uint32_t levelSide(uint32_t sourceSide, uint32_t level);

    plat::gfx::D3d11Texture2D* bloom(uint32_t level) const { return levels_[level].texture.get(); }
    plat::gfx::D3d11Texture2D* shafts() const { return shafts_.texture.get(); }
    const plat::gfx::D3d11Shader* program(const char* entry) const;
    plat::gfx::D3d11Buffer* postBlock() const { return block_.get(); }
    uint64_t shaftPasses() const { return shaftPasses_; }

private:
    struct Plane {
        plat::gfx::Ref<plat::gfx::D3d11Texture2D> texture;
        plat::gfx::Ref<plat::gfx::D3d11RenderTargetView> target;
        plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView> view;
        uint32_t width = 0;
        uint32_t height = 0;
    };

    bool makePlane(uint32_t width, uint32_t height, Plane& plane);
    // Binds the post program's vertex stage, block, samplers and states, and the atmosphere.
    void bindPost(plat::gfx::D3d11Context& context, plat::gfx::D3d11Buffer* atmosphere);
    // One full-screen pass into the target: viewport and scissor over it, the block's texel
    // row for this source and target, the four views at t0 to t3, written or added.
    bool drawPostPass(plat::gfx::D3d11Context& context, plat::gfx::D3d11Shader& pixelShader,
                      plat::gfx::D3d11RenderTargetView& target, uint32_t width, uint32_t height,
                      plat::gfx::D3d11ShaderResourceView* const (&views)[4], uint32_t sourceWidth,
                      uint32_t sourceHeight, bool add, PostConstants& block);

    plat::gfx::Ref<plat::gfx::D3d11Device> device_;
    plat::gfx::Ref<plat::gfx::D3d11Shader> vertexProgram_;
    plat::gfx::Ref<plat::gfx::D3d11Shader> bright_, down_, up_, shaft_, final_;
    plat::gfx::Ref<plat::gfx::D3d11SamplerState> sampler_;
    plat::gfx::Ref<plat::gfx::D3d11Buffer> block_;
    plat::gfx::Ref<plat::gfx::D3d11RasterizerState> rasterizer_;
    plat::gfx::Ref<plat::gfx::D3d11BlendState> write_, add_;
    std::array<Plane, bloomLevels> levels_;
    Plane shafts_;
    uint32_t sourceWidth_ = 0;
    uint32_t sourceHeight_ = 0;
    bool ready_ = false;
    uint64_t shaftPasses_ = 0;
};

} // namespace qv
