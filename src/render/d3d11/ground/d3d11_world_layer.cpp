// The world layer of a frame in the advanced and modern grounds: the stand capture, the
// shadow cascades and the water's waves first, then the built ground's world or the tile
// ground into the frame's scene targets, the console's state bound again after.
#include "render/d3d11/ground/d3d11_ground.h"
#include "render/pass_prep/water_wave_frame.h"
#include "world/ground/terrain_stage.h"

#include <algorithm>

namespace qv {

using Span = GpuTiming::Span;

bool D3D11Ground::drawWorldLayer(const D3D11GroundFace& face)
{
    D3D11Ground& w = *this;
    D3D11Ground::Passes& p = w.passes;
    p.depthHoldsWorld = false;
    const TerrainStage* stage = face.scene.terrain.get();
    const bool shown = stage && stage->groundDrawable();
    const bool modern = face.options.terrainMode == TerrainMode::modern;
    p.worldDrawable = shown && !modern && w.programsMade && w.groundUploaded;
    p.tileGround = shown && modern && w.tileProgramsMade && w.tileSetUploaded;
    if (!p.worldDrawable && !p.tileGround)
        return false;
    if (p.worldDrawable) {
        face.gpuTiming.beginSpan(Span::CanopyBake);
        captureStands(face);
        face.gpuTiming.endSpan(Span::CanopyBake);
        if (stage->constants.tSun[3] > 0.5f) {
            face.gpuTiming.beginSpan(Span::TerrainShadows);
            drawShadowCascades(face);
            face.gpuTiming.endSpan(Span::TerrainShadows);
        }
        face.gpuTiming.beginSpan(Span::WaterWaves);
        if (createWaveSpectrum(face)) {
            // A cascade a pixel of the frame's water outgrows keeps the fields of its last update.
            const WaveConstants& c = w.waveConstants;
            const WaterWaveFrame waves = waterWaveFrame(
                stage->set ? stage->set->units : 0.0f, face.options.internalScale, stage->camera.position[1],
                stage->camera.h, {c.cascadeSizes[0], c.cascadeSizes[1], c.cascadeSizes[2]}, c.cascadeCount,
                face.options.waterDetail, face.options.freeze);
            std::copy(waves.active.begin(), waves.active.end(), w.waveUpdates.begin());
            runWaterWaves(face, float(stage->frameSeconds));
        }
        face.gpuTiming.endSpan(Span::WaterWaves);
        face.bindConsoleState();
    }
    face.gpuTiming.beginSpan(Span::Terrain);
    const bool drawn = p.worldDrawable ? drawWorld(face) : drawTileGround(face);
    face.gpuTiming.endSpan(Span::Terrain);
    // The ground's passes bind vertex buffers of their own: the title's draws that follow read
    // the console's.
    face.rebindConsoleState();
    return drawn;
}

} // namespace qv
