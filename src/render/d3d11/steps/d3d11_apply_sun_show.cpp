#include "render/d3d11/d3d11_impl.h"
#include "render/frame/sun_post_frame.h"
#include "world/atmosphere/atmo_constants.h"
#include "world/atmosphere/atmo_gpu.h"
#include "world/render_settings/render_setting_keys.h"
#include "world/stage/sun_light.h"

#include <algorithm>

namespace qv {

namespace gfx = plat::gfx;

namespace {

SunShowPlane planeOf(const D3D11LayerPlanes::ColourPlane& plane)
{
    return {plane.target.get(), plane.read.get(), plane.width, plane.height};
}

} // namespace

bool D3D11Renderer::Impl::applySunShow()
{
    D3D11SunShowState& show = sunShow;
    if (options.sunMode != SunMode::advanced || displayColour24 || !context)
        return false;
    const SunShowStages& stages = showStages;
    if (!stages.chain && !stages.shafts && !stages.ghosts) {
        ++show.skipped;
        return false;
    }
    const int slot = scene.pictures.classifyRect(displayRect());
    const bool isPicture = slot >= 0;
    if (!isPicture && !layerCollected)
        return false;
    if (!makeLayerPlanes())
        return false;
    gfx::D3d11Buffer* atmosphere = states.blocks[size_t(ConsoleBlock::Atmo)].get();
    if (!show.passes.ready() || !atmosphere)
        return false;

    const auto [x, y, width, height] = shownSourceRect(scene, displayRect());
    const std::string mode = settings ? settings->text(setting::debugSunShow) : std::string();
    const SunLight sun = shownSun(scene, displayedFrameRecord());
    const SunShowFrame frame{&sun, displayedFrameRecord().weight};
    show.block = PostConstants{};
    fillSunShowConstants(show.block, show.ghosts, frame, &options, x, y, width, height, sunShowMode(mode), isPicture);

    SunShowSources& sources = show.sources;
    if (isPicture) {
        const D3D11PictureTargets::Slot& picture = pictureTargets.slot(size_t(slot));
        sources = {picture.colourRead.get(), picture.layerRead.get(), picture.width, picture.height, atmosphere};
    } else {
        const uint32_t scale = std::clamp(options.internalScale, 1u, 16u);
        sources = {planes.made().mirrorRead.get(), layerPlanes.made().layerRead.get(), 1024 * scale, 512 * scale,
                   atmosphere};
    }
    for (size_t i = 0; i < show.planes.bloom.size(); ++i)
        show.planes.bloom[i] = planeOf(layerPlanes.made().bloom[i]);
    show.planes.shafts = planeOf(layerPlanes.made().shafts);

    uploadAtmoConstants(*context, *atmosphere, scene.atmosphere);
    if (!show.passes.draw(*context, stages, show.block, sources, show.planes, &gpuTiming))
        return false;
    ++show.composited;
    return true;
}

bool D3D11Renderer::Impl::drawSunComposite(gfx::D3d11RenderTargetView& target, int32_t x, int32_t y, uint32_t width,
                                           uint32_t height)
{
    D3D11SunShowState& show = sunShow;
    if (!context)
        return false;
    AtmoConstants atmosphere;
    scene.atmosphere.envConstants(atmosphere);
    return show.passes.composite(*context, target, x, y, width, height, show.block, atmosphere, show.sources,
                                 show.planes);
}

} // namespace qv
