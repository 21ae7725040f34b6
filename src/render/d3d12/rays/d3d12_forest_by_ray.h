#pragma once
// The forest by ray's arena: once a new console frame the cells whose trees could stand in
// a model's way are chosen, the forest's foliage kernel generates every tree of them into
// the arena (2 MiB, 32,768 trees of 64 bytes) and counts them into a 128-byte count
// buffer, and the counts come back through a ring of three readback buffers two runs late.
// The ground renderer holds it; the forest's ray-tracing instances are made from the arena,
// and where the rays are walked in software the arena's trees come back beside the counts.

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/pipelines/d3d12_draw_state.h"
#include "render/d3d12/rays/forest_ray_cells.h"
#include "render/d3d12/rays/soft_forest_tree.h"
#include "world/ground/terrain_constants.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class D3D12Gpu;
struct D3D12Program;

// The shadow reach of 1622.4 metres in world units; 0.2028 metres a unit when the value
// given is not positive.
float forestShadowReach(float metresPerUnit);

// What one run is given by the ground renderer.
struct ForestByRayRun {
    const D3D12Program* program = nullptr; // csFoliageCull
    ForestRayWorld world;
    std::vector<std::array<float, 4>> spheres; // the ground frame record's model spheres
    float metresPerUnit = 0;
    uint32_t treesPerCell = 0;
    TerrainConstants ground{}; // the ground's block
    // The ground's frame-start bindings: the view block (b0), the atmosphere (b3, its tables
    // at t4-t6 and t50-t53), the foliage arguments (b6), the city (b9), the samplers and
    // the ground's, the forest's and the city's resources at their slots. The run puts the
    // cell list at t21 and empties t11, t25 and t26.
    DrawBindings bindings;
    // The arena's trees are read back with the counts, for the rays walked in software.
    bool keepTrees = false;
};

class D3D12ForestByRay {
public:
    static constexpr uint64_t arenaBytes = 2097152;
    static constexpr uint32_t arenaTrees = 32768;
    static constexpr uint64_t countBytes = 128;

    // One run: the buffers made on a call that finds no arena, the cells chosen, the count
    // buffer cleared, the kernel dispatched over the cells' trees and the counts read back.
    void dispatchForestByRay(D3D12Gpu& gpu, D3D12DrawState& drawState, const ForestByRayRun& run);
    // The near forest's instances beside the arena's first trees, for the renderer report;
    // without instances, once trees came back for the walk in software, the first of those.
    std::string nearForestReport(D3D12Gpu& gpu, D3D12Texture* instances, uint32_t slots, uint32_t count);

    void setNearRadius(float radius) { nearRadius_ = radius; }
    float nearRadius() const { return nearRadius_; }
    const ForestRayPick& cells() const { return pick_; }
    uint32_t rayCells() const { return uint32_t(pick_.cells.size() / 4); }
    const std::array<uint32_t, 4>& bucketCounts() const { return buckets_; }
    const std::array<uint32_t, 4>& overflowCounts() const { return overflows_; }
    // The trees of bucket 0 read back with its count (the whole arena is copied beside it),
    // and how many times they were read.
    const std::vector<ForestTreeRecord>& trees() const { return trees_; }
    uint64_t treesRead() const { return treesRead_; }
    uint64_t runs() const { return runs_; }
    // After more than two runs, the last took no cell and the counts read back hold no tree.
    bool noTreeCanStand() const { return runs_ > 2 && rayCells() == 0 && buckets_[0] == 0; }
    uint64_t refusedDispatches() const { return refused_; }
    const std::string& reason() const { return reason_; }
    D3D12Texture& arena() { return arena_; }
    D3D12Texture& counts() { return counts_; }
    // The copy of the ground block and the 64-byte pass block the last dispatch was given.
    const TerrainConstants& lastGround() const { return lastGround_; }
    const std::array<float, 16>& lastPass() const { return lastPass_; }

private:
    std::string walkedTreesReport(uint32_t count) const;

    struct Readback {
        D3D12HostBuffer buffer;
        D3D12HostBuffer arena; // the arena beside the counts, made when trees are kept
        uint64_t fence = 0;
        bool pending = false;
        uint32_t trees = 0; // the arena's trees its last copy took beside the counts
    };

    bool ensureBuffers(D3D12Gpu& gpu);
    void dispatchTrees(D3D12Gpu& gpu, D3D12DrawState& drawState, const ForestByRayRun& run);
    void readCounts(D3D12Gpu& gpu, bool keepTrees);

    D3D12Texture arena_;
    D3D12Texture counts_;
    std::array<Readback, 3> ring_;
    uint32_t next_ = 0;
    ForestRayPick pick_;
    D3D12Texture cellList_;
    uint32_t threads_ = 0; // the cull's threads over the last run's cells
    std::array<uint32_t, 4> buckets_{};
    std::array<uint32_t, 4> overflows_{};
    std::vector<ForestTreeRecord> trees_;
    uint64_t treesRead_ = 0;
    uint64_t runs_ = 0;
    uint64_t refused_ = 0;
    float nearRadius_ = 0;
    std::string reason_;
    TerrainConstants lastGround_{};
    std::array<float, 16> lastPass_{};
};

} // namespace qv
