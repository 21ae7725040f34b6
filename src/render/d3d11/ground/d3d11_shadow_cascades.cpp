// The sun's three shadow cascades drawn from the world: each slice of the cascade array
// cleared and drawn with the world's patches, buildings, city and forest, depth only; a
// cascade whose key the stage kept keeps the depth it was last drawn with.
#include "render/d3d11/d3d11_ground.h"
#include "render/d3d11/d3d11_impl.h"
#include "world/ground/terrain_stage.h"

namespace qv {

namespace gfx = plat::gfx;

void D3D11Ground::drawShadowCascades(D3D11Renderer::Impl& hub)
{
    D3D11Ground& w = *this;
    if (!hub.scene.terrain)
        return;
    const TerrainStage& stage = *hub.scene.terrain;
    uploadWorldLists(hub);
    cullFoliageIfStale(hub);
    hub.gpuTiming.probe("cascades start");
    bindWorldResources(hub, true);
    hub.context->setRasterizerState(w.rasterizers[2].get());
    hub.context->setDepthStencilState(w.cascadeDepth.get(), 0);
    hub.context->setBlendState(hub.consoleBlend[0].get(), nullptr, 0xFFFFFFFF);
    const gfx::D3d11Viewport viewport{0, 0, 2048, 2048, 0, 1};
    hub.context->setViewports(1, &viewport);
    for (uint32_t c = 0; c < 3; ++c) {
        if (!stage.cascades[c].enabled)
            continue;
        const uint64_t key = stage.cascadeGenerations[c];
        if (key != 0 && key == w.cascadeKeys[c])
            continue;
        w.cascadeKeys[c] = key;
        gfx::D3d11DepthStencilView* target = w.cascadeTargets[c].get();
        hub.context->setRenderTargets(0, nullptr, target);
        if (target)
            hub.context->clearDepthStencilView(*target, gfx::kClearDepth, 1.0f, 0);
        hub.gpuTiming.probe("cascade " + std::to_string(c) + " clear");
        const GroundPass pass = GroundPass::shadowCascade(int(c));
        drawPatches(hub, pass);
        drawBuildings(hub, pass);
        drawCity(hub, pass);
        drawForest(hub, pass);
    }
    hub.context->setRenderTargets(0, nullptr, nullptr);
}

} // namespace qv
