// The world's and the forest's ray-tracing inputs handed to the model pass as it prepares
// its frame: the world's four structures once their worker has made them, the ground
// traced by its maps, and the forest's top level while its rays are on.
#include "render/d3d12/d3d12_impl.h"

#include "render/d3d12/d3d12_model_frame.h"
#include "render/d3d12/d3d12_model_pass.h"
#include "render/d3d12/d3d12_world_rays.h"
#include "render/ground_build/terrain_stage.h"
#include "render/terrain/terrain_ground.h"
#include "render/terrain/terrain_set.h"

#include <algorithm>

namespace qv {

RayWishInputs D3D12Renderer::Impl::rayWishInputs(bool hasModels) const
{
    const RendererOptions& o = planes.options();
    RayWishInputs in;
    in.shadows = o.rtShadows;
    in.occlusion = o.rtAo;
    in.reflections = o.rtReflections;
    in.indirect = o.rtGi;
    in.pathTracing = o.pathTracing;
    in.sea = o.rtSea ? "on" : "off";
    in.world = o.rtWorld ? "on" : "off";
    in.occlusionWorld = !o.rtAoWorld ? "off" : !o.rtAoWorldNotGround ? "ground" : "on";
    in.occlusionForest = o.rtAoForest ? "on" : "off";
    in.micromaps = o.rtMicromaps ? "on" : "off";
    in.micromapLevel = std::to_string(o.rtMicromapLevel);
    in.seaReach = std::to_string(o.rtSeaReach);
    in.seaParts = o.rtSeaParts == SeaParts::ground      ? "ground"
                  : o.rtSeaParts == SeaParts::buildings ? "buildings"
                                                        : "all";
    in.deviceRays = gpu.features().raytracingTier >= 10;
    in.tier = gpu.features().raytracingTier;
    in.dxil = programSet.dxil();
    in.groundRendererDraws = advancedWorld;
    in.hasModels = hasModels;
    const TerrainStage* stage = resolve.terrain.get();
    in.metresPerUnit = stage && stage->set ? stage->set->units : 0.0f;
    return in;
}

void D3D12Renderer::Impl::prepareWorldRays(D3D12ModelFrame& frame)
{
    const RayWishInputs in = rayWishInputs(frame.placedModels && !frame.placedModels->empty());
    prepareWorldRays(frame, rayWishes(in), rayTracingReady(in));
}

void D3D12Renderer::Impl::prepareWorldRays(D3D12ModelFrame& frame, const RayWishes& wishes, bool ready)
{
    worldRays.list = {};
    bool listed = false;
    const TerrainStage& stage = *resolve.terrain;
    const bool groundUp = terrain.onDevice && stage.ground && stage.ground->built && stage.set;
    if (wishes.worldMeshes && groundUp && ready) {
        WorldMeshStart start;
        start.uploads = terrain.uploads;
        start.uploadable = terrain.onDevice;
        start.groundStride = uint32_t(std::clamp(planes.options().rtGroundStride, 1, 64));
        start.grid = stage.set.get();
        start.ground = stage.ground.get();
        start.structures = &stage.structures;
        if (startWorldMeshWorkers(terrain.worldRt, gpu, start))
            ++worldRays.starts;
        if (worldRays.serial != framesHooked) {
            worldRays.serial = framesHooked;
            terrain.worldRt.takeWorldParts(gpu, framesHooked);
        }
        for (size_t i = 0; i < kWorldRtParts; ++i) {
            const D3D12Texture& structure = terrain.worldRt.structures()[i];
            worldRays.list[i] = structure.resource ? &structure : nullptr;
        }
        listed = true;
    }
    worldRays.listed = listed;
    if (frame.rtScene)
        frame.rtScene->levels.world = worldRays.list;

    // The ground traced through its colour and height maps.
    const bool maps = terrain.slots[size_t(GroundSlot::Colour)].resource &&
                      terrain.slots[size_t(GroundSlot::Height)].resource;
    worldRays.groundTraced = listed && wishes.groundRays && groundUp && maps;

    // The leaves' micromaps are wanted only where the model programs were made to read them.
    const bool micromapPrograms = models && models->programs().micromapsMade();
    terrain.forestRt.wishMicromaps(micromapPrograms && wishes.micromaps, uint32_t(wishes.micromapLevel),
                                   models ? models->programs().micromapReason() : std::string());

    // The forest's rays: its top level while it is built, nothing when they are not wished.
    frame.forestLevel = nullptr;
    worldRays.forestTraced = false;
    if (listed && wishes.forestRays) {
        const D3D12Texture& level = terrain.forestRt.topLevel();
        worldRays.forestOn = terrain.forestRt.levelsReady() && level.resource;
        if (worldRays.forestOn) {
            frame.forestLevel = &level;
            worldRays.forestTraced = true;
        }
    } else if (listed) {
        worldRays.forestOn = false;
    }
}

} // namespace qv
