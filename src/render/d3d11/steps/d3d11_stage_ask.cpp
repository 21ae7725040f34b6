// What the frame builder asks of the backend about the advanced stage: whether it can be
// drawn and why not, and the upload of a built ground that has just arrived or changed, each
// handed to the ground's own verbs.
#include "render/d3d11/d3d11_impl.h"
#include "world/ground/terrain_stage.h"

namespace qv {

void D3D11Renderer::Impl::checkStageReady()
{
    TerrainStage& stage = *scene.terrain;
    std::string reason;
    const bool ready = ground.readyToDraw(groundFace(), reason);
    stage.backendReady = ready;
    stage.notReadyReason = reason;
    if (options.terrainMode != TerrainMode::modern)
        ground.checkCityReady(groundFace());
}

void D3D11Renderer::Impl::uploadGround()
{
    if (options.terrainMode == TerrainMode::modern) {
        ground.uploadTileMesh(groundFace());
        return;
    }
    ground.uploadGroundResources(groundFace());
}

void D3D11Renderer::Impl::refreshGround(const GroundChange&)
{
    if (options.terrainMode != TerrainMode::modern)
        uploadGround();
}

} // namespace qv
