// The stand capture's place in the frame: what the world has ready for it, and its step
// inside the ground's frame step, after the ground's frame start, within the span the step
// keeps for it.
#include "render/d3d12/d3d12_impl.h"

#include "world/ground/terrain_stage.h"
#include "world/terrain/terrain_ground.h"

namespace qv {

void D3D12Renderer::Impl::captureStands()
{
    TerrainStage& stage = *resolve.terrain;
    const RendererOptions& options = planes.options();
    GroundFrame ground;
    makeGroundFrame(ground);
    StandCaptureFrame frame;
    frame.asked = options.canopyCapture;
    frame.programs = worldPrograms.canopy;
    frame.forest = options.terrainFoliage > 0.0f && forest.mesh.resource;
    frame.groundReady = stage.ground && stage.ground->built;
    frame.trees = trees.ready && !trees.failed;
    frame.grid = stage.set.get();
    frame.stands = &terrain.standGround();
    frame.block = &stage.constants;
    // Under the physical sky the pictures wait for its fit, the frame's camera and a block
    // made for the tables in force.
    frame.sunOn = stage.constants.tAtmo[0] > 0.5f;
    frame.atmospherePending = resolve.atmosphere.isPending(nullptr);
    frame.hasCamera = stage.cameraTaken;
    frame.sunVersion = stage.skyGeneration;
    frame.sunVersionMatches = stage.skyGeneration == uint32_t(resolve.atmosphere.fitsAdopted);
    frame.ground = &ground;
    frame.packBlend = &fixedStates.opaqueBlend;
    terrain.stands().step(terrain, gpu, drawState, pipelines, mipChain, frame);
}

} // namespace qv
