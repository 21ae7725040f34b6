#include "render/d3d11/steps/d3d11_apply_sun_show.h"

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

bool applySunShow(D3D11Renderer::Impl& backend)
{
    D3D11SunShowState& show = backend.sunShow;
    if (backend.options.sunMode != SunMode::advanced || backend.displayColour24 || !backend.context)
        return false;
    const SunShowStages& stages = backend.showStages;
    if (!stages.chain && !stages.shafts && !stages.ghosts) {
        ++show.skipped;
        return false;
    }
    const int slot = backend.scene.pictures.classifyRect(backend.displayRect());
    const bool isPicture = slot >= 0;
    if (!isPicture && !backend.layerCollected)
        return false;
    if (!backend.makeLayerPlanes())
        return false;
    if (!show.tried) {
        show.tried = true;
        if (!backend.device || !show.passes.create(*backend.device, backend.shaders, show.error))
            return false;
    }
    gfx::D3d11Buffer* atmosphere = backend.blocks[size_t(ConsoleBlock::Atmo)].get();
    if (!show.passes.ready() || !atmosphere)
        return false;

    const auto [x, y, width, height] = shownSourceRect(backend.scene, backend.displayRect());
    const std::string mode = backend.settings ? backend.settings->text(setting::debugSunShow) : std::string();
    const SunLight sun = shownSun(backend.scene, backend.displayedFrameRecord());
    const SunShowFrame frame{&sun, backend.displayedFrameRecord().weight};
    show.block = PostConstants{};
    fillSunShowConstants(show.block, show.ghosts, frame, &backend.options, x, y, width, height, sunShowMode(mode),
                         isPicture);

    SunShowSources& sources = show.sources;
    if (isPicture) {
        const D3D11PictureTargets::Slot& picture = backend.pictureTargets.slot(size_t(slot));
        sources = {picture.colourRead.get(), picture.layerRead.get(), picture.width, picture.height, atmosphere};
    } else {
        const uint32_t scale = std::clamp(backend.options.internalScale, 1u, 16u);
        sources = {backend.planes.made().mirrorRead.get(), backend.layerPlanes.made().layerRead.get(), 1024 * scale,
                   512 * scale, atmosphere};
    }
    for (size_t i = 0; i < show.planes.bloom.size(); ++i)
        show.planes.bloom[i] = planeOf(backend.layerPlanes.made().bloom[i]);
    show.planes.shafts = planeOf(backend.layerPlanes.made().shafts);

    uploadAtmoConstants(*backend.context, *atmosphere, backend.scene.atmosphere);
    if (!show.passes.draw(*backend.context, stages, show.block, sources, show.planes, &backend.gpuTiming))
        return false;
    ++show.composited;
    return true;
}

bool drawSunComposite(D3D11Renderer::Impl& backend, gfx::D3d11RenderTargetView& target, int32_t x, int32_t y,
                      uint32_t width, uint32_t height)
{
    D3D11SunShowState& show = backend.sunShow;
    if (!backend.context)
        return false;
    AtmoConstants atmosphere;
    backend.scene.atmosphere.envConstants(atmosphere);
    return show.passes.composite(*backend.context, target, x, y, width, height, show.block, atmosphere, show.sources,
                                 show.planes);
}

} // namespace qv
