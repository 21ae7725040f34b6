// The forest placed on the GPU once a console frame: the frame's forest cells culled into the
// four buckets of trees, the sixteen forest draws' arguments made from the bucket counts, and
// the counts read back through a ring of three, so that a frame reads the counts of one the
// GPU has finished; and, while the rays wish the forest, the forest by ray's trees of the
// cells about the models made by the same cull kernel.
#include "render/d3d12/ground/d3d12_terrain.h"

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/ground/d3d12_forest_objects.h"
#include "render/d3d12/pipelines/d3d12_pipelines_door.h"
#include "render/pass_prep/foliage_plan.h"
#include "world/ground/terrain_stage.h"
#include "world/ground/tree_cull_counts.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <algorithm>
#include <cstring>

namespace qv {

namespace {

// The cull's and the arguments' places in the terrain programs' table.
constexpr size_t kCullProgram = 13;
constexpr size_t kArgsProgram = 14;
// The deterministic arena's programs in their table.
constexpr size_t kScanProgram = 0;
constexpr size_t kCountProgram = 1;
constexpr size_t kWriteProgram = 2;
constexpr uint32_t kForestCellSlot = 21;
constexpr uint32_t kCulledSlot = 25;
constexpr uint32_t kCountSlot = 26;
constexpr uint32_t kSlotsBlock = 6;
// The forest by ray runs while the rays wished the forest within this many frame serials, or
// within as many of the ground's frames where the frames drawn skip serials (the models ask
// after the ground has started its frame, so a wish is at least one ground frame old).
constexpr uint64_t kForestRayWishSerials = 2;

bool forestRayWishHolds(uint64_t asked, uint64_t serial, const std::array<uint64_t, 2>& startedBefore)
{
    if (asked == UINT64_MAX)
        return false;
    if (serial - asked <= kForestRayWishSerials)
        return true;
    const uint64_t since = startedBefore[1] != UINT64_MAX ? startedBefore[1] : startedBefore[0];
    return since != UINT64_MAX && asked >= since;
}

// What the forest by ray's choice of cells reads of the stage: the ground's cells, kinds
// and heights, the sun, the canopy's height, the detail's reach and the trees' height.
ForestRayWorld forestRayWorld(const TerrainStage& stage)
{
    const TerrainConstants& c = stage.constants;
    ForestRayWorld world;
    world.grid = stage.set.get();
    world.forest = stage.ground.get();
    world.forestReady = stage.ground && stage.ground->built;
    world.forestTop = stage.ground ? stage.ground->altitudeMax : 0.0f;
    world.sun = {c.tSun[0], c.tSun[1], c.tSun[2]};
    world.canopyHeight = c.tFoliage[0];
    world.reliefAllowance = c.tDetail[0];
    world.treeAllowance = c.tFoliage[3];
    return world;
}

} // namespace

void D3D12Terrain::stepForestRt(D3D12Gpu& gpu, D3D12DrawState& state, const GroundFrame& frame,
                                const DrawBindings& groundStart)
{
    const uint64_t asked = forestRayAsk_.serial;
    if (!programs_ || !frame.stage || !forestRayWishHolds(asked, frame.frameSerial, startedBefore))
        return;
    const TerrainStage& stage = *frame.stage;
    ForestByRayRun run;
    run.treesPerCell = uint32_t(std::max(0.0f, stage.constants.tFoliage2[0]));
    if (run.treesPerCell == 0)
        return;
    run.program = programs_->terrain[kCullProgram];
    run.world = forestRayWorld(stage);
    run.spheres = forestRayAsk_.spheres;
    run.metresPerUnit = stage.set ? stage.set->units : 0.0f;
    run.ground = stage.constants;
    run.bindings = groundStart;
    run.keepTrees = forestRayAsk_.software;
    forestByRay_.dispatchForestByRay(gpu, state, run);
}

void D3D12Terrain::runStatisticsPasses(D3D12Gpu& gpu, D3D12DrawState& state, const GroundFrame& frame)
{
    if (!forest_ || !programs_ || !frame.stage || frame.frameSerial == culledSerial)
        return;
    D3D12ForestObjects& f = *forest_;
    const D3D12Program* cull = programs_->terrain[kCullProgram];
    const D3D12Program* args = programs_->terrain[kArgsProgram];
    if (!cull || !args || !f.culled.resource || !f.counters.resource || !f.arguments.resource)
        return;
    culledSerial = frame.frameSerial;
    forestCull_.arenaByIdentity = false;
    const TerrainStage& stage = *frame.stage;
    FoliageLayout layout = stageFoliageLayout(stage, nearForestStaged ? nearForestCount : 0);
    if (layout.cellCount == 0)
        layout.perCellBase = 0;
    FoliagePlan plan;
    foliageDispatchPlan(layout, plan);
    forestCull_.cells = layout.cellCount;
    // The count words start at zero but for words 24 and 25, which keep the far cards the
    // last frame's test listed and tested, to be read back with this cull's.
    const uint8_t zeros[96] = {};
    if (!gpu.updateBuffer(f.counters, 0, zeros, sizeof zeros))
        ++counts_.frame.failedDispatches;
    state.constants[kSlotsBlock] = gpu.uploadConstants(f.slots.data(), uint32_t(sizeof f.slots), 256);
    if (layout.perCellBase != 0) {
        bindGround(state, frame);
        bindForest(state);
        bindCityTables(state);
        state.textures[kForestCellSlot] = &nearForest;
        state.textures[kCulledSlot] = state.textures[kCountSlot] = nullptr;
        state.texturesChanged = true;
        state.constants[kTerrainSlot] = frame.camera;
        // Asked for, the arena is filled by identity: every group counts its trees, one
        // group scans the counts into places, and every group writes its trees at its place;
        // else each tree takes the next slot of its bucket as it comes.
        const std::array<const D3D12Program*, 3>& arena = programs_->arena;
        forestCull_.arenaByIdentity = frame.settings && frame.settings->foliageStable && arena[kScanProgram] &&
                                      arena[kCountProgram] && arena[kWriteProgram] &&
                                      ensureStatsBuffer(gpu, plan.totalGroups);
        forestCull_.arenaReason = arena[kScanProgram] ? std::string() : programs_->arenaReason;
        state.unordered[0] = &f.culled;
        state.unordered[1] = &f.counters;
        state.unordered[2] = forestCull_.arenaByIdentity ? &statsBuffer_ : nullptr;
        const auto runPlan = [&](const D3D12Program* program) {
            for (const FoliageLevel& level : plan.levels) {
                state.constants[kPassSlot] = gpu.uploadConstants(&level.pass, uint32_t(sizeof level.pass), 256);
                if (!state.dispatchCompute(program, level.groups, 1, 1))
                    ++counts_.frame.failedDispatches;
            }
        };
        if (forestCull_.arenaByIdentity) {
            runPlan(arena[kCountProgram]);
            state.constants[kPassSlot] = gpu.uploadConstants(&plan.pass, uint32_t(sizeof plan.pass), 256);
            if (!state.dispatchCompute(arena[kScanProgram], 1, 1, 1))
                ++counts_.frame.failedDispatches;
            runPlan(arena[kWriteProgram]);
        } else {
            runPlan(cull);
        }
        std::fill(std::begin(state.unordered), std::end(state.unordered), nullptr);
    }
    // One indexed draw a row, its instances the row's bucket count held to the bucket.
    state.textures[kCountSlot] = &f.counters;
    state.texturesChanged = true;
    state.unordered[0] = &f.arguments;
    if (!state.dispatchCompute(args, 1, 1, 1))
        ++counts_.frame.failedDispatches;
    std::fill(std::begin(state.unordered), std::end(state.unordered), nullptr);
    state.textures[kCountSlot] = nullptr;
    unbindGround(state);
    ++counts_.forestCulls;
    readBackStats(gpu);
}

void D3D12Terrain::noteTreeCounts(TerrainStage& stage) const
{
    if (!forestCountsRead)
        return;
    stage.readsTreeCounts = true;
    stage.treeCounts = TreeCullCounts::fromWords(forestCounts.data());
}

void D3D12Terrain::readBackStats(D3D12Gpu& gpu)
{
    D3D12ForestObjects& f = *forest_;
    CountCopy& written = countCopies_[countCopy_];
    if (f.countReadbacks[countCopy_].resource) {
        gpu.copyBufferToHost(f.countReadbacks[countCopy_], 0, f.counters, 0, sizeof forestCounts);
        written.fence = gpu.lastSignaled() + 1;
        written.pending = true;
    }
    countCopy_ = (countCopy_ + 1) % uint32_t(countCopies_.size());
    CountCopy& ready = countCopies_[countCopy_];
    D3D12HostBuffer& buffer = f.countReadbacks[countCopy_];
    if (!ready.pending || !buffer.resource || gpu.fence()->GetCompletedValue() < ready.fence)
        return;
    void* mapped = nullptr;
    const D3D12_RANGE read{0, sizeof forestCounts};
    if (FAILED(buffer.resource->Map(0, &read, &mapped)) || !mapped)
        return;
    std::memcpy(forestCounts.data(), mapped, sizeof forestCounts);
    const D3D12_RANGE none{0, 0};
    buffer.resource->Unmap(0, &none);
    ready.pending = false;
    forestCountsRead = true;
}

} // namespace qv
