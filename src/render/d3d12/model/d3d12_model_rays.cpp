#include "render/d3d12/model/d3d12_model_rays.h"

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/model/d3d12_model_node_levels.h"
#include "render/d3d12/model/d3d12_model_upload.h"

#include <algorithm>
#include <chrono>

namespace qv {

bool buildTopLevel(D3D12Gpu& gpu, D3D12ModelRays& rays, RtSceneFrame& scene, std::string& reason)
{
    if (gpu.features().raytracingTier < D3D12_RAYTRACING_TIER_1_1) {
        reason = "the device has no inline ray queries (DXR tier 1.1)";
        return false;
    }
    // Each copy's node levels, once, before its instances are made.
    for (size_t b = 0; b < scene.levels.placements.size() && b < scene.surfaces.size(); ++b) {
        RtPlacementSurface& s = scene.surfaces[b];
        RtPlacement& p = scene.levels.placements[b];
        if (p.nodes || !p.hasCopy || !s.copy || !s.asset)
            continue;
        if (!s.copy->levels.built) {
            const auto begun = std::chrono::steady_clock::now();
            buildModelNodeLevels(gpu, *s.copy, *s.asset, scene.alphaTest, s.copy->levels);
            rays.lastStructureMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun).count();
            rays.structureMs += rays.lastStructureMs;
        }
        p.nodes = &s.copy->levels.nodes;
        p.poolAddress = s.copy->levels.buffer.gpuAddress;
        p.morphedGeometries = s.copy->levels.morphedPrimitives;
        p.primitivesLeftOut = s.copy->levels.leftOut;
        p.geometries = s.copy->levels.primitives;
        p.levels = uint32_t(s.copy->levels.structureOffsets.size());
    }
    rays.rows.reset(scene.paintSwitch, scene.paintColour, scene.paintParameters[0], scene.paintParameters[1]);
    if (scene.rayTracingAsked) {
        const size_t n = std::min(
            {scene.levels.placements.size(), scene.surfaces.size(), size_t(D3D12ModelTopLevels::placementSlots)});
        for (size_t b = 0; b < n; ++b) {
            RtPlacementSurface& s = scene.surfaces[b];
            RtPlacement& p = scene.levels.placements[b];
            p.firstRow = p.hasCopy && s.copy ? rays.rows.geometryRows(*s.copy, s.primitives, s.materials, s.look,
                                                                      scene.lampsOff, scene.listsEmitters)
                                             : 0;
        }
        rays.rows.makeTables(gpu, scene.tables);
    } else {
        for (RtPlacement& p : scene.levels.placements)
            p.firstRow = 0;
    }
    return rays.topLevels.build(gpu, scene.levels, reason);
}

void updateTopLevel(D3D12Gpu& gpu, D3D12ModelRays& rays, RtSceneFrame& scene, uint64_t frameNumber)
{
    std::string reason;
    const bool built = buildTopLevel(gpu, rays, scene, reason);
    rays.topLevels.noteBuild(built, std::move(reason), frameNumber);
}

} // namespace qv
