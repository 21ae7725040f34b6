#include "render/d3d12/rays/d3d12_ray_wishes.h"

#include "base/number_text.h"

#include <algorithm>

namespace qv {

namespace {

constexpr float kDefaultMetresPerUnit = 0.2028f;

} // namespace

bool rayTracingReady(const RayWishInputs& in)
{
    return in.deviceRays && in.tier >= 11;
}

bool pathTracingWanted(const RayWishInputs& in)
{
    return in.rayTracing && in.pathTracing && in.dxil && rayTracingReady(in);
}

RayWishes rayWishes(const RayWishInputs& in)
{
    RayWishes w;
    const bool ready = rayTracingReady(in);
    const bool shadows = in.rayTracing && in.shadows;
    const bool occlusion = in.rayTracing && in.occlusion;
    const bool reflections = in.rayTracing && in.reflections;
    const bool indirect = in.rayTracing && in.indirect;
    const bool path = pathTracingWanted(in);
    const bool anyFeature = shadows || occlusion || reflections || indirect || path;
    const float metres = in.metresPerUnit > 0.0f ? in.metresPerUnit : kDefaultMetresPerUnit;

    // Walked in software the sea's rays go through the same walk as the models'.
    w.seaReflections = reflections && (ready || in.softwareRays) && in.sea != "off";
    w.modelRays = (shadows || reflections || indirect || path) && ready && (in.hasModels || w.seaReflections);
    w.worldMeshes = anyFeature && ready && in.groundRendererDraws && in.world != "off";
    // Walked in software there are no world structures: the world's buildings are a tree of
    // the walk's, and the ground is traced by its maps for the features that take it (the
    // reflections, the occlusion, the indirect light) and for the path tracer, which meets it
    // among the world's meshes where they are made.
    const bool walked = !ready && in.softwareRays &&
                        (reflections || occlusion || indirect || (in.rayTracing && in.pathTracing)) &&
                        in.groundRendererDraws && in.world != "off";
    w.worldWalked = !ready && in.softwareRays && (anyFeature || (in.rayTracing && in.pathTracing)) &&
                    in.groundRendererDraws && in.world != "off";
    w.groundRays = (w.worldMeshes && (reflections || occlusion || indirect)) || walked;
    w.forestRays = in.hasModels && anyFeature;
    w.nearRadius = std::max((reflections || indirect) ? 405.6f / metres : 0.0f, occlusion ? in.occlusionReach : 0.0f);
    w.shadowReach = 1622.4f / metres;
    w.occlusionWorld = in.occlusionWorld != "off";
    w.occlusionBeyondGround = in.occlusionWorld != "off" && in.occlusionWorld != "ground";
    w.forestOcclusion = in.occlusionForest != "off";
    w.micromaps = in.micromaps != "off";
    int32_t level = 0;
    if (!readWholeInt32(in.micromapLevel, 10, level))
        level = 0;
    w.micromapLevel = std::clamp(level, 0, 9);
    double reach = 0;
    if (!readWholeDouble(in.seaReach, reach) || !(reach > 0))
        reach = 0;
    w.seaReach = float(reach / metres);
    w.seaParts = in.seaParts == "ground" ? 1 : in.seaParts == "buildings" ? 2 : 0;
    return w;
}

} // namespace qv
