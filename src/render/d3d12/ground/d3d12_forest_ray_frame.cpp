// The forest's rays once a console frame: what the models' rays ask of the next ground
// frame's forest by ray, and what they meet of the forest this frame: the forest's own top
// level where the device queries rays inline, else the tree the walk builds of the arena's
// trees read back, which a device without ray tracing walks in software.
#include "render/d3d12/ground/d3d12_terrain.h"

#include "render/d3d12/ground/d3d12_forest_objects.h"
#include "render/d3d12/pipelines/d3d12_world_programs.h"
#include "render/d3d12/rays/d3d12_rays_door.h"

namespace qv {

bool D3D12Terrain::forestRayFrame(D3D12Gpu& gpu, D3D12DrawState& state, const GroundFrame& frame,
                                  const std::array<double, 3>& eye)
{
    const GroundFrame::ForestRays& rays = frame.forestRays;
    forestRayAsk_.serial = frame.frameSerial;
    forestRayAsk_.spheres.assign(frame.spheres, frame.spheres + (frame.spheres ? frame.sphereCount : 0));
    forestRayAsk_.software = rays.walked;

    if (rays.walked) {
        if (forest_)
            softForest_.step(gpu, forestByRay_.trees(), forestByRay_.treesRead(), forest_->rayModels,
                             rays.leafAnisotropy);
        const bool on = forest_ && softForest_.tree();
        forestRayReason_ = !forest_                   ? "the forest is not drawn"
                           : on                       ? std::string()
                           : softForest_.builds() > 0 ? softForest_.reason()
                           : softForest_.building()   ? "its trees' tree is being built"
                                                      : "no tree has come back from the arena yet";
        return on;
    }

    if (forestRayBuilt_.serial == frame.frameSerial) {
        forestRayReason_ = forestRayBuilt_.on ? std::string() : forestRt_.reason();
        return forestRayBuilt_.on;
    }
    ForestRtFrame f;
    f.forestDrawn = forest_ && forest_->mesh.resource && forest_->indices[0].resource && forestByRay_.arena().resource;
    if (forest_) {
        // Level 0's trunk (bark) and leaves, the nine models one after another.
        f.mesh = {&forest_->mesh,   &forest_->indices[0], forest_->info[4],
                  forest_->info[0], forest_->info[8],     forest_->info[12]};
    }
    if (programs_) {
        f.program = programs_->forestRtInstances;
        f.programFailure = programs_->forestRtReason;
    }
    f.arenaTrees = forestByRay_.arena().resource ? &forestByRay_.arena() : nullptr;
    f.arenaCounts = forestByRay_.counts().resource ? &forestByRay_.counts() : nullptr;
    f.arenaCount = forestByRay_.bucketCounts()[0];
    f.blockMinimum = rays.blockMinimum;
    f.origin = eye;
    f.sun = rays.sun;
    f.spheres = forestRayAsk_.spheres;
    f.reach = rays.reach;
    forestRayBuilt_.serial = frame.frameSerial;
    forestRayBuilt_.on = forestRt_.buildForestTopLevel(gpu, state, f);
    forestRayReason_ = forestRayBuilt_.on ? std::string() : forestRt_.reason();
    return forestRayBuilt_.on;
}

} // namespace qv
