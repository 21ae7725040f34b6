#include "render/d3d12/model/d3d12_model_by_ray_record.h"

#include "render/d3d12/device/d3d12_rt_records.h"
#include "render/d3d12/model/d3d12_model_pass.h"
#include "render/d3d12/rays/world_box_grid.h"

#include <algorithm>

namespace qv {

namespace {

// The rows the reflections' table keeps of each geometry (D3D12ModelRows::geometryRows).
constexpr size_t kRowsAGeometry = 9;

} // namespace

ModelByRayRecord modelByRayRecord(const D3D12ModelPass& pass, const D3D12RtCounters& builds,
                                  const WorldBoxGrid* buildings, uint64_t groundShadowFrames)
{
    const D3D12ModelRays& rays = pass.rays();
    const D3D12ModelTopLevels& levels = rays.topLevels;
    const D3D12ModelPassState& state = pass.state();
    const ModelFrame& block = state.frameBlock;
    ModelByRayRecord r;
    r.ranThisFrame = levels.ready();
    r.whyNot = levels.ready() ? std::string() : levels.reason();
    r.frames = levels.builds();
    r.groundShadowFrames = groundShadowFrames;
    r.sunShadow = block.mfRt[0];
    r.occlusion = block.mfRt[2];
    r.reflections = block.mfRt2[0];
    r.gi = block.mfRt10[0];
    r.probeRays = block.mfRt10[1];
    r.pixelRays = block.mfRt10[3];
    r.giFrames = pass.giProbes().frames;
    r.framesKept = state.historyFrames;
    r.pathRefusal = pass.pathGate().reason();
    r.cacheRuns = pass.radianceCache().on();
    r.cacheFrames = pass.radianceCache().updatesSinceReset();
    r.cacheWhyNot = pass.radianceCache().reason();
    r.lampShadows = state.lamps;
    // Walked in software, the tree holds each placed model whole: one instance, one sphere.
    r.spheres = levels.modelSpheres().size();
    r.topInstances = rays.softwareRays ? uint32_t(r.spheres) : levels.modelInstances();
    r.worldInstances = levels.worldInstances();
    r.eye = levels.origin();
    r.structures = levels.levelSum();
    r.structureMs = rays.structureMs;
    r.lastStructureMs = rays.lastStructureMs;
    r.built = builds.structuresBuilt;
    r.builtInPlace = builds.reusedBuilds;
    if (rays.softwareRays) {
        // Walked in software, the structures are the trees the walk takes: the models' own,
        // packed here each frame, and the world's buildings' and the forest's beside it; the
        // world's tree is the second structure's one instance. None is built over another.
        r.structures = uint32_t(rays.softTreeStaged) + uint32_t(rays.softWorld != nullptr) +
                       uint32_t(rays.softForest != nullptr);
        r.worldInstances = uint32_t(rays.softWorld != nullptr);
        r.structureMs = rays.softPackMs;
        r.lastStructureMs = rays.lastSoftPackMs;
        r.built = rays.softPacks;
        r.builtInPlace = 0;
    }
    r.programs = pass.programs().rayFailure();
    r.tableBuilt = rays.rows.tableReady();
    r.geometries = rays.rows.rows().size() / kRowsAGeometry;
    r.views = rays.rows.table().size();
    r.tableFirst = rays.rows.tableFirst();
    if (buildings) {
        r.boxes = buildings->boxes;
        r.columns = buildings->columns;
        r.rows = buildings->rows;
        r.cellSize = buildings->cellSize;
    }
    r.reach = block.mfAo[0];
    for (const std::array<float, 4>& sphere : levels.modelSpheres())
        r.largestRadius = std::max(r.largestRadius, sphere[3]);
    r.nearFrames = levels.nearFrames();
    r.lastMet = levels.lastMetText();
    return r;
}

} // namespace qv
