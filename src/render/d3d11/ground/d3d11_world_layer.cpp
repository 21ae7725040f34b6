// The world layer of a frame in the advanced and modern grounds: the stand capture, the
// shadow cascades and the water's waves first, then the built ground's world or the tile
// ground into the frame's scene targets, the console's state bound again after.
#include "render/d3d11/d3d11_impl.h"
#include "world/ground/terrain_stage.h"

namespace qv {

using Span = GpuTiming::Span;

bool D3D11Renderer::Impl::drawWorldLayer()
{
    D3D11Ground& w = ground;
    D3D11Ground::Passes& p = w.passes;
    p.depthHoldsWorld = false;
    const TerrainStage* stage = scene.terrain.get();
    const bool ground = stage && stage->groundDrawable();
    const bool modern = options.terrainMode == TerrainMode::modern;
    p.worldDrawable = ground && !modern && w.programsMade && w.groundUploaded;
    p.tileGround = ground && modern && w.tileProgramsMade && w.tileSetUploaded;
    if (!p.worldDrawable && !p.tileGround)
        return false;
    if (p.worldDrawable) {
        gpuTiming.beginSpan(Span::CanopyBake);
        captureStands();
        gpuTiming.endSpan(Span::CanopyBake);
        if (stage->constants.tSun[3] > 0.5f) {
            gpuTiming.beginSpan(Span::TerrainShadows);
            drawShadowCascades();
            gpuTiming.endSpan(Span::TerrainShadows);
        }
        gpuTiming.beginSpan(Span::WaterWaves);
        if (createWaveSpectrum())
            runWaterWaves(float(stage->frameSeconds));
        gpuTiming.endSpan(Span::WaterWaves);
        bindConsoleState();
    }
    gpuTiming.beginSpan(Span::Terrain);
    const bool drawn = p.worldDrawable ? drawWorld() : drawTileGround();
    gpuTiming.endSpan(Span::Terrain);
    // The ground's passes bind vertex buffers of their own: the title's draws that follow read
    // the console's.
    rebindConsoleState();
    return drawn;
}

} // namespace qv
