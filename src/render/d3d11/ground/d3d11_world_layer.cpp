// The world layer of a frame in the advanced and modern grounds: the stand capture, the
// shadow cascades and the water's waves first, then the built ground's world or the tile
// ground into the frame's scene targets, the console's state bound again after.
#include "render/d3d11/d3d11_impl.h"
#include "world/ground/terrain_stage.h"

namespace qv {

using Span = GpuTiming::Span;

bool D3D11Ground::drawWorldLayer(D3D11Renderer::Impl& hub)
{
    D3D11Ground& w = *this;
    D3D11Ground::Passes& p = w.passes;
    p.depthHoldsWorld = false;
    const TerrainStage* stage = hub.scene.terrain.get();
    const bool shown = stage && stage->groundDrawable();
    const bool modern = hub.options.terrainMode == TerrainMode::modern;
    p.worldDrawable = shown && !modern && w.programsMade && w.groundUploaded;
    p.tileGround = shown && modern && w.tileProgramsMade && w.tileSetUploaded;
    if (!p.worldDrawable && !p.tileGround)
        return false;
    if (p.worldDrawable) {
        hub.gpuTiming.beginSpan(Span::CanopyBake);
        captureStands(hub);
        hub.gpuTiming.endSpan(Span::CanopyBake);
        if (stage->constants.tSun[3] > 0.5f) {
            hub.gpuTiming.beginSpan(Span::TerrainShadows);
            drawShadowCascades(hub);
            hub.gpuTiming.endSpan(Span::TerrainShadows);
        }
        hub.gpuTiming.beginSpan(Span::WaterWaves);
        if (createWaveSpectrum(hub))
            runWaterWaves(hub, float(stage->frameSeconds));
        hub.gpuTiming.endSpan(Span::WaterWaves);
        hub.bindConsoleState();
    }
    hub.gpuTiming.beginSpan(Span::Terrain);
    const bool drawn = p.worldDrawable ? drawWorld(hub) : drawTileGround(hub);
    hub.gpuTiming.endSpan(Span::Terrain);
    // The ground's passes bind vertex buffers of their own: the title's draws that follow read
    // the console's.
    hub.rebindConsoleState();
    return drawn;
}

} // namespace qv
