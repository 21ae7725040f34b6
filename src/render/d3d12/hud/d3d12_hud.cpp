#include "render/d3d12/hud/d3d12_hud.h"

#include "console/gpu.h"
#include "platform/log.h"
#include "render/hud/hud_stage.h"
#include "render/hud/hud_vram_image.h"

namespace qv {

const std::string& D3D12HudPass::start(D3D12Gpu& gpu, D3D12ProgramSet& set, D3D12Programs& programs)
{
    if (tried_ || !gpu.device())
        return reason_;
    tried_ = true;
    D3D12HudOverlay::Programs made{};
    if (programs_.make(set.setup(), set.dxil(), programs, set.programLog()))
        for (size_t i = 0; i < made.size(); ++i)
            made[i] = programs_.program(i);
    if (!overlay_.create(programs, made, reason_))
        logStatus("d3d12", "the HUD overlay cannot start: %s", reason_.c_str());
    return reason_;
}

bool D3D12HudPass::prepare(HudStage& stage, const CanvasLayout& layout, uint32_t width, bool alone,
                           HudDrawResult& result)
{
    return stage.prepare(layout, int32_t(width), shapes_, mesh_, result, alone);
}

void D3D12HudPass::drawPlanes(D3D12DrawState& state, uint32_t width, uint32_t height, const HudDrawResult& result,
                              const Gpu* frame)
{
    const HudImageSource source = [frame](const OverlayImage& image, std::vector<uint32_t>& pixels, uint32_t& w,
                                          uint32_t& h) {
        if (image.pictureId != 0 || !frame)
            return false;
        decodeHudImage(frame->vram, image, pixels, w, h);
        return w != 0 && h != 0;
    };
    const int64_t generation = int64_t(++imageGeneration_);
    const auto lookup = [&](const HudBatch& batch, D3D12Texture*& texture, uint32_t& w, uint32_t& h) {
        return images_.imageTexture(batch.imageRef, source, generation, texture, w, h);
    };
    (void)overlay_.drawPlanes(state, mesh_, width, height, result.samples, result.glow, lookup);
}

} // namespace qv
