#include "render/d3d11/hud/d3d11_hud.h"

#include "platform/log.h"
#include "render/hud/hud_stage.h"
#include "render/shaders/shader_log.h"

#include <utility>

namespace qv {

const std::string& D3D11Hud::start(plat::gfx::D3d11Device* device, const ShaderLogHandle& shaders)
{
    if (tried_ || !device)
        return reason_;
    tried_ = true;
    if (!overlay_.createOverlay(*device, shaders, reason_))
        logStatus("d3d11", "the HUD overlay cannot start: %s", reason_.c_str());
    return reason_;
}

bool D3D11Hud::prepare(HudStage& stage, const CanvasLayout& layout, uint32_t width, bool overMovie,
                       HudDrawResult& result)
{
    return stage.prepare(layout, int32_t(width), shapes_, mesh_, result, overMovie);
}

void D3D11Hud::draw(plat::gfx::D3d11Context& context, plat::gfx::D3d11RenderTargetView& target, uint32_t width,
                    uint32_t height, const HudDrawResult& result, HudImageSource source)
{
    ++passes_;
    overlay_.imageSource = std::move(source);
    overlay_.draw(context, mesh_, target, width, height, result.samples, result.glow);
}

} // namespace qv
