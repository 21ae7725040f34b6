#pragma once
// The recreated HUD's pass on Direct3D 12: its programs and overlay renderer, started once
// when the frame building first asks for them, the HUD stage's shapes and mesh of the
// frame, and the image textures the HUD's batches sample, kept for the renderer's life.

#include "render/d3d12/hud/d3d12_hud_images.h"
#include "render/d3d12/hud/d3d12_hud_overlay.h"
#include "render/d3d12/pipelines/d3d12_pipelines_door.h"
#include "render/hud/hud_geometry.h"

#include <cstdint>
#include <string>

namespace qv {

class Gpu;
struct HudStage;
struct CanvasLayout;
struct HudDrawResult;

class D3D12HudPass {
public:
    explicit D3D12HudPass(D3D12Gpu& gpu) : overlay_(gpu), images_(gpu) {}

    // The overlay's programs and renderer, made on the first call that finds a device; the
    // refusal's sentence after, empty once the overlay started.
    const std::string& start(D3D12Gpu& gpu, D3D12ProgramSet& set, D3D12Programs& programs);
    bool ready() const { return overlay_.ready(); }
    const D3D12HudOverlay& overlay() const { return overlay_; }

    // The stage's shapes and mesh for the layout at the output's width; false when the
    // stage declines.
    bool prepare(HudStage& stage, const CanvasLayout& layout, uint32_t width, bool alone, HudDrawResult& result);
    // The prepared mesh's planes drawn for a target of the size; images that name a picture
    // of their own have no pixels here, the rest come from the video memory of the frame on
    // display (none: no image is drawn), asked for again once a HUD frame.
    void drawPlanes(D3D12DrawState& state, uint32_t width, uint32_t height, const HudDrawResult& result,
                    const Gpu* frame);
    // The planes drawn last composited onto the target.
    void composite(D3D12DrawState& state, D3D12Texture& target)
    {
        static_cast<void>(overlay_.composite(state, target));
    }

private:
    D3D12FixedPrograms programs_{D3D12HudOverlay::programEntries()};
    D3D12HudOverlay overlay_;
    D3D12HudImages images_;
    HudShapeList shapes_;
    HudMesh mesh_;
    uint64_t imageGeneration_ = 0;
    bool tried_ = false;
    std::string reason_;
};

} // namespace qv
