#pragma once
// The recreated HUD's pass on Direct3D 11: its overlay renderer, made once when the frame
// building first asks for it, the HUD stage's shapes and mesh of the frame, and how many
// times the pass drew.

#include "core/hud_shapes.h"
#include "render/hud/d3d11_hud_renderer.h"
#include "render/hud/hud_geometry.h"
#include "render/hud/hud_image_source.h"

#include <cstdint>
#include <string>

namespace qv {

struct CanvasLayout;
struct HudDrawResult;
struct HudStage;
struct ShaderLogHandle;

class D3D11Hud {
public:
    // The overlay made on the first call that finds a device (none: nothing is tried); the
    // refusal's sentence after, empty once the overlay started.
    const std::string& start(plat::gfx::D3d11Device* device, const ShaderLogHandle& shaders);
    bool ready() const { return overlay_.ready(); }
    const D3D11HudRenderer& overlay() const { return overlay_; }
    const std::string& reason() const { return reason_; }
    uint64_t passes() const { return passes_; }
    // The triangles of the mesh the stage last prepared: none when it declined.
    uint64_t preparedTriangles() const { return mesh_.vertices.size() / 3; }

    // The stage's shapes and mesh for the layout at the output's width; false when the
    // stage declines.
    bool prepare(HudStage& stage, const CanvasLayout& layout, uint32_t width, bool overMovie, HudDrawResult& result);
    // The prepared mesh drawn onto the target, its images read through the source.
    void draw(plat::gfx::D3d11Context& context, plat::gfx::D3d11RenderTargetView& target, uint32_t width,
              uint32_t height, const HudDrawResult& result, HudImageSource source);
    // Lets go of the overlay's device objects and images; the overlay is not made again.
    void release() { overlay_.release(); }

private:
    D3D11HudRenderer overlay_;
    HudShapeList shapes_;
    HudMesh mesh_;
    uint64_t passes_ = 0;
    bool tried_ = false;
    std::string reason_;
};

} // namespace qv
