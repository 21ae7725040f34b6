// The sea's reflections by ray in the frame: traced by the model pass as it prepares its
// frame after the ground's frame step, before the walk reaches the ground, from the ground's
// eye under the ground's light; and handed to the ground frame record only when made for the
// record's frame serial.
#include "render/d3d12/d3d12_impl.h"

#include "platform/log.h"
#include "render/d3d12/model/d3d12_model_door.h"
#include "render/d3d12/rays/d3d12_rays_door.h"
#include "world/ground/terrain_stage.h"

#include <cmath>

namespace qv {

namespace {

// The ground's weight of the sky's first band, as its shading takes it.
constexpr float kSkyBand = 0.2820948f;

// What the sea is traced for: the ground's eye, gamma, sun and sky from its block.
SeaTraceAsk seaTraceAsk(const TerrainConstants& block, const RayWishes& wishes, uint64_t serial)
{
    SeaTraceAsk ask;
    ask.serial = serial;
    ask.eye = {block.tCam[0], block.tCam[1], block.tCam[2]};
    ask.reach = wishes.seaReach;
    ask.parts = wishes.seaParts;
    ask.gamma = block.tAtmo[1] > 0.0f ? block.tAtmo[1] : 2.2f;
    const float length = std::sqrt(block.tSun[0] * block.tSun[0] + block.tSun[1] * block.tSun[1] +
                                   block.tSun[2] * block.tSun[2]);
    if (length > 0.0f)
        ask.sun = {block.tSun[0] / length, block.tSun[1] / length, block.tSun[2] / length};
    ask.sky = {block.tSH[0][0] * kSkyBand, block.tSH[0][1] * kSkyBand, block.tSH[0][2] * kSkyBand};
    return ask;
}

} // namespace

void D3D12Renderer::Impl::traceSeaReflections()
{
    if (!advancedWorld)
        return;
    const RayWishes wishes = rayWishes(rayWishInputs(!objectModels.empty()));
    if (!wishes.seaReflections)
        return;
    std::string reason;
    D3D12ModelFrame frame;
    if (prepareModelFrame(frame, reason)) {
        frame.placedModels = &worldViewModels(frame);
        createRayQueryPrograms();
        bindModelViewConstants();
        openPass("sea reflections");
        timing.probe("sea reflections: before their trace");
        static_cast<void>(models->traceSea(
            gpu, drawState, frame, seaTraceAsk(resolve.terrain->constants, wishes, frameFlow.hooked()), reason));
        timing.probe("sea reflections: traced");
        closePass();
        bindFrameConstants();
    }
    if (reason != seaReason && !reason.empty())
        logStatus("d3d12", "the sea's reflections by ray are not traced: %s", reason.c_str());
    seaReason = reason;
}

void D3D12Renderer::Impl::handSeaOver(GroundFrame& out)
{
    const RayWishes wishes = rayWishes(rayWishInputs(!objectModels.empty()));
    out.seaWished = advancedWorld && wishes.seaReflections;
    if (!out.seaWished)
        return;
    out.seaReach = wishes.seaReach;
    out.seaParts = float(wishes.seaParts);
    SeaReflectionMap* map = models ? models->sea().madeFor(frameFlow.hooked()) : nullptr;
    if (!map)
        return;
    out.sea = &map->texture;
    out.seaCentre = map->centre;
    out.seaReach = map->reach;
    out.seaParts = float(map->parts);
}

} // namespace qv
