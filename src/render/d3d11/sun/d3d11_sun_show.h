#pragma once
// The advanced sun's passes on the Direct3D 11 device: light shafts streaming from the sun
// into a buffer of their own, a bloom chain of six levels from the sun's pixels and the
// frame's bright parts, and the final composite, each one full-screen triangle of the post
// program.

#include "platform/gfx/d3d11_context.h"
#include "platform/gfx/d3d11_device.h"
#include "render/sun/sun_show.h"

#include <array>
#include <cstdint>
#include <string>

namespace qv {

struct AtmoConstants;
struct RendererOptions;
struct ShaderLogHandle;

class D3D11LayerPlanes;

class GpuTiming;

// A plane the passes draw into and read from, drawn at (x, y) of its target.
struct SunShowPlane {
    plat::gfx::D3d11RenderTargetView* target = nullptr;
    plat::gfx::D3d11ShaderResourceView* view = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t x = 0;
    int32_t y = 0;
};

// The bloom chain's six levels (level 0 the largest) and the shaft buffer.
struct SunShowPlanes {
    std::array<SunShowPlane, 6> bloom;
    SunShowPlane shafts;
};

// What the passes read: the shown picture, its layer mask, the picture's size, and the
// atmosphere's block.
struct SunShowSources {
    plat::gfx::D3d11ShaderResourceView* source = nullptr;
    plat::gfx::D3d11ShaderResourceView* mask = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    plat::gfx::D3d11Buffer* atmosphere = nullptr;
};

class D3D11SunShow {
public:
    // Compiles the post program's passes and makes the sampler, block and states; false with
    // the reason.
    [[nodiscard]] bool create(plat::gfx::D3d11Device& device, const ShaderLogHandle& shaders, std::string& error);
    bool ready() const { return ready_; }
    // The shafts (or a cleared buffer), then the bloom chain down and up (or a cleared level
    // 0), from the source and its layer mask, with the atmosphere's block at b3; the shafts
    // and the chain timed as their spans when a timing is given. The context's state is put
    // back. False when the show is not ready or a plane or source is missing.
    bool draw(plat::gfx::D3d11Context& context, const SunShowStages& stages, PostConstants block,
              const SunShowSources& sources, const SunShowPlanes& planes, GpuTiming* timing = nullptr);

    // The final composite into the rectangle (x, y, width, height) of the target: the source
    // with the bloom, the shafts and the ghosts added (or the debug view the block's mode
    // names), the source, bloom level 0, the mask and the shafts at t0 to t3 and the source
    // again as the HUD's picture at t49. The program is the one compositeProgram takes for
    // the block and the atmosphere's constants (those uploaded to the sources' atmosphere).
    // The block's origin x and y are the rectangle's corner. The context's state is put back.
    bool composite(plat::gfx::D3d11Context& context, plat::gfx::D3d11RenderTargetView& target, int32_t x, int32_t y,
                   uint32_t width, uint32_t height, const PostConstants& block, const AtmoConstants& atmosphere,
                   const SunShowSources& sources, const SunShowPlanes& planes);

    const plat::gfx::D3d11Shader* program(const char* entry) const;
    // The full-screen vertex program and the final composite, for the presentation test;
    // null until made.
    plat::gfx::D3d11Shader* vertexProgram() const { return vertexProgram_.get(); }
    plat::gfx::D3d11Shader* finalProgram() const { return final_.get(); }
    plat::gfx::D3d11Buffer* postBlock() const { return block_.get(); }
    uint64_t shaftPasses() const { return shaftPasses_; }

private:
    // The pass's or composite's pixel program of that entry point; null for another name or
    // until made.
    plat::gfx::D3d11Shader* find(const char* entry) const;
    // Binds the post program's vertex stage, block, samplers and states, and the atmosphere.
    void bindPost(plat::gfx::D3d11Context& context, plat::gfx::D3d11Buffer* atmosphere);
    // One full-screen pass into the plane: viewport and scissor over it, the block's texel
    // row for this source and target, the four views at t0 to t3, written or added.
    bool drawPostPass(plat::gfx::D3d11Context& context, plat::gfx::D3d11Shader& pixelShader, const SunShowPlane& into,
                      plat::gfx::D3d11ShaderResourceView* const (&views)[4], uint32_t sourceWidth,
                      uint32_t sourceHeight, bool add, PostConstants& block);

    plat::gfx::Ref<plat::gfx::D3d11Device> device_;
    plat::gfx::Ref<plat::gfx::D3d11Shader> vertexProgram_;
    plat::gfx::Ref<plat::gfx::D3d11Shader> bright_, down_, up_, shaft_, final_;
    // The composites that take the frame's choices as given, in the order of kFixedComposites
    // (render/sun/sun_show.h).
    std::array<plat::gfx::Ref<plat::gfx::D3d11Shader>, 6> fixed_;
    plat::gfx::Ref<plat::gfx::D3d11SamplerState> sampler_;
    plat::gfx::Ref<plat::gfx::D3d11Buffer> block_;
    plat::gfx::Ref<plat::gfx::D3d11RasterizerState> rasterizer_;
    plat::gfx::Ref<plat::gfx::D3d11BlendState> write_, add_;
    bool ready_ = false;
    uint64_t shaftPasses_ = 0;
};

// The backend's record of the advanced sun: its passes, made with the device, the ghosts'
// normaliser, the counters since the backend was made, and what this frame's composite reads.
struct D3D11SunShowState {
    D3D11SunShow passes;
    std::string error; // why the passes could not be made
    GhostNormCache ghosts;
    uint64_t skipped = 0;    // frames with nothing to add
    uint64_t composited = 0; // frames whose composite used the passes
    PostConstants block;
    SunShowSources sources;
    SunShowPlanes planes;

    // The main report's lines: the stages and what ran, over the layer planes' bloom chain.
    std::string reportLines(const RendererOptions& options, const D3D11LayerPlanes& layers,
                            const SunShowStages& stages) const;
};

} // namespace qv
