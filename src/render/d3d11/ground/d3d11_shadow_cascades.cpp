// The sun's three shadow cascades drawn from the world: each slice of the cascade array
// cleared and drawn with the world's patches, buildings, city and forest, depth only; a
// cascade whose key the stage kept keeps the depth it was last drawn with.
#include "render/d3d11/ground/d3d11_ground.h"
#include "world/ground/terrain_stage.h"

namespace qv {

namespace gfx = plat::gfx;

void D3D11Ground::drawShadowCascades(const D3D11GroundFace& face)
{
    D3D11Ground& w = *this;
    if (!face.scene.terrain)
        return;
    const TerrainStage& stage = *face.scene.terrain;
    uploadWorldLists(face);
    cullFoliageIfStale(face);
    face.gpuTiming.probe("cascades start");
    bindWorldResources(face, true);
    face.context->setRasterizerState(w.rasterizers[2].get());
    face.context->setDepthStencilState(w.cascadeDepth.get(), 0);
    face.context->setBlendState(face.consoleBlend[0].get(), nullptr, 0xFFFFFFFF);
    const gfx::D3d11Viewport viewport{0, 0, 2048, 2048, 0, 1};
    face.context->setViewports(1, &viewport);
    for (uint32_t c = 0; c < 3; ++c) {
        if (!stage.cascades[c].enabled)
            continue;
        const uint64_t key = stage.cascadeGenerations[c];
        if (key != 0 && key == w.cascadeKeys[c])
            continue;
        w.cascadeKeys[c] = key;
        gfx::D3d11DepthStencilView* target = w.cascadeTargets[c].get();
        face.context->setRenderTargets(0, nullptr, target);
        if (target)
            face.context->clearDepthStencilView(*target, gfx::kClearDepth, 1.0f, 0);
        face.gpuTiming.probe("cascade " + std::to_string(c) + " clear");
        const GroundPass pass = GroundPass::shadowCascade(int(c));
        drawPatches(face, pass);
        drawBuildings(face, pass);
        drawCity(face, pass);
        drawForest(face, pass);
    }
    face.context->setRenderTargets(0, nullptr, nullptr);
}

} // namespace qv
