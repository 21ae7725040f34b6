// What the frame builder asks of the backend about the advanced stage: whether it can be
// drawn and why not, and the upload of a built ground that has just arrived or changed, each
// handed to the ground's own verbs.
#include "render/d3d11/d3d11_impl.h"
#include "world/ground/terrain_stage.h"

#include <chrono>

namespace qv {

void D3D11Renderer::Impl::checkStageReady()
{
    TerrainStage& stage = *scene.terrain;
    bool ready = false;
    std::string reason;
    if (options.terrainMode == TerrainMode::modern) {
        if (ground.createTilePrograms(groundFace())) {
            ready = ground.tileSetUploaded;
            if (!ready)
                reason = "the tile set is not uploaded yet";
        } else {
            reason = ground.tileError;
        }
    } else if (ground.createWorldPrograms(groundFace())) {
        ready = ground.groundUploaded;
        if (!ready)
            reason = "the ground is not uploaded yet";
    } else if (ground.batch.started() && !ground.batch.finished()) {
        reason = "the terrain shaders are compiling on a worker";
    } else if (ground.treesHandedOver || ground.trees.failed || !ground.trees.build.valid()) {
        reason = ground.error;
    } else {
        reason = "forest assets are loading on a worker";
    }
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
    const auto started = std::chrono::steady_clock::now();
    ground.uploadGroundResources(groundFace());
    ground.groundUploadMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
}

void D3D11Renderer::Impl::refreshGround(const GroundChange&)
{
    if (options.terrainMode != TerrainMode::modern)
        uploadGround();
}

} // namespace qv
