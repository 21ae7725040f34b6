#include "render/d3d12/rays/d3d12_forest_by_ray.h"

#include "base/format_text.h"
#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/pipelines/d3d12_pipelines_door.h"
#include "world/ground/forest_threads.h"

#include <algorithm>
#include <cstring>

namespace qv {

namespace {

constexpr uint32_t kGroup = 64;
constexpr uint32_t kCellListSlot = 21;

// The constant block staged at least 256 bytes and at least as large as the program's slot.
uint64_t stage(D3D12Gpu& gpu, const D3D12Program* program, uint32_t slot, const void* bytes, uint32_t size)
{
    return gpu.uploadConstants(bytes, size, std::max(256u, program->constantSizes[slot]));
}

// The ground block the kernel is given for `cells` cells: every tree of them near and kept.
TerrainConstants rayGround(const TerrainConstants& given, uint32_t cells)
{
    TerrainConstants ground = given;
    ground.tFoliage[1] = 1e9f;                                         // no fade with distance
    ground.tFoliage2[1] = 1e9f;                                        // no thinning with distance
    ground.tFoliage3 = {1e9f, 1e9f, 1e9f, float(cells)};               // every tree near: all into bucket 0
    ground.tFoliage4 = {float(D3D12ForestByRay::arenaTrees), 0, 0, 0}; // bucket 0 holds the whole arena
    ground.tForest[3] = 0;                                             // no air worked out per tree
    ground.tTreeFrustum[0] = -1000000.0f;                              // no frustum test
    ground.tTreeMesh[0] = 0;                                           // every tree its mesh, however small
    return ground;
}

} // namespace

float forestShadowReach(float metresPerUnit)
{
    return 1622.4f / (metresPerUnit > 0 ? metresPerUnit : 0.2028f);
}

bool D3D12ForestByRay::ensureBuffers(D3D12Gpu& gpu)
{
    if (arena_.resource)
        return true;
    std::string refusal;
    if (!gpu.createGpuBuffer(arena_, arenaBytes, 16, true, &refusal) ||
        !gpu.createGpuBuffer(counts_, countBytes, 0, true, &refusal)) {
        reason_ = "the forest by ray's arena: " + refusal;
        arena_ = D3D12Texture{};
        counts_ = D3D12Texture{};
        return false;
    }
    for (Readback& slot : ring_) {
        slot = Readback{};
        slot.buffer = gpu.createReadbackBuffer(countBytes, &refusal);
        if (!slot.buffer.resource) {
            reason_ = "its count's readback: " + refusal;
            return false;
        }
    }
    return true;
}

void D3D12ForestByRay::dispatchForestByRay(D3D12Gpu& gpu, D3D12DrawState& drawState, const ForestByRayRun& run)
{
    if (!arena_.resource && !ensureBuffers(gpu))
        return;
    const std::array<float, 3> eye{run.ground.tCam[0], run.ground.tCam[1], run.ground.tCam[2]};
    pickForestRayCells(run.world, run.spheres.data(), uint32_t(run.spheres.size()), eye, nearRadius_,
                       kForestRayCellLimit, forestShadowReach(run.metresPerUnit), pick_);
    ++runs_;
    static constexpr uint32_t zero[4] = {};
    (void)gpu.clearUavUint(counts_, zero);
    if (rayCells() > 0 && run.program && run.world.forest) {
        // The cells, all of the nearest level, then the cull's threads over them.
        ForestFrame cells;
        for (size_t i = 0; i < rayCells(); ++i) {
            const float* c = pick_.cells.data() + i * 4;
            cells.instances.push_back({c[0], c[1], c[2], c[3]});
        }
        cells.levelCount[0] = rayCells();
        listForestThreads(*run.world.forest, rayGround(run.ground, rayCells()), run.treesPerCell, cells);
        threads_ = uint32_t(cells.threads.size());
        std::vector<std::array<uint8_t, 16>> items(forestCullRowCount(cells));
        writeForestCullRows(cells, items.data());
        if (threads_ > 0 && gpu.stageArray(cellList_, items))
            dispatchTrees(gpu, drawState, run);
    }
    readCounts(gpu, run.keepTrees);
}

void D3D12ForestByRay::dispatchTrees(D3D12Gpu& gpu, D3D12DrawState& drawState, const ForestByRayRun& run)
{
    const uint32_t cells = rayCells();
    const TerrainConstants ground = rayGround(run.ground, cells);
    lastGround_ = ground;
    const uint32_t groups = (threads_ + kGroup - 1) / kGroup;
    // The first thread, the trees a cell, level 0 and the threads; the groups; the row where
    // the threads follow the cells.
    lastPass_ = {0, float(run.treesPerCell), 0, float(threads_), 0, 0, float(groups), float(groups), float(cells)};
    lastPass_[12] = 1;

    const D3D12Program* program = run.program;
    drawState.setBindings(run.bindings);
    drawState.constants[4] = stage(gpu, program, 4, &ground, sizeof ground);
    drawState.constants[5] = stage(gpu, program, 5, lastPass_.data(), sizeof lastPass_);
    drawState.textures[kCellListSlot] = &cellList_;
    drawState.textures[11] = drawState.textures[25] = drawState.textures[26] = nullptr;
    drawState.texturesChanged = true;
    drawState.unordered[0] = &arena_;
    drawState.unordered[1] = &counts_;
    if (!drawState.dispatchCompute(program, groups, 1, 1))
        ++refused_;
    std::fill(std::begin(drawState.unordered), std::end(drawState.unordered), nullptr);
}

void D3D12ForestByRay::readCounts(D3D12Gpu& gpu, bool keepTrees)
{
    Readback& written = ring_[next_];
    if (written.buffer.resource) {
        gpu.copyBufferToHost(written.buffer, 0, counts_, 0, countBytes);
        if (keepTrees && !written.arena.resource) {
            std::string refusal;
            written.arena = gpu.createReadbackBuffer(arenaBytes, &refusal);
            if (!written.arena.resource)
                reason_ = "the arena's readback: " + refusal;
        }
        // The whole arena: its count comes back with the copy, and a copy sized by an older
        // count would cut the trees of a view that gained cells since (or of the first runs).
        written.trees = keepTrees && written.arena.resource ? arenaTrees : 0;
        if (written.trees > 0)
            gpu.copyBufferToHost(written.arena, 0, arena_, 0, uint64_t(written.trees) * sizeof(ForestTreeRecord));
        written.fence = gpu.lastSignaled() + 1;
        written.pending = true;
    }
    next_ = (next_ + 1) % ring_.size();
    Readback& ready = ring_[next_];
    if (!ready.pending || !ready.buffer.resource || gpu.fence()->GetCompletedValue() < ready.fence)
        return;
    void* mapped = nullptr;
    const D3D12_RANGE read{0, size_t(countBytes)};
    if (FAILED(ready.buffer.resource->Map(0, &read, &mapped)) || !mapped)
        return;
    std::memcpy(buckets_.data(), mapped, 16);
    std::memcpy(overflows_.data(), static_cast<const uint8_t*>(mapped) + 32, 16);
    const D3D12_RANGE none{0, 0};
    ready.buffer.resource->Unmap(0, &none);
    if (ready.trees == 0)
        return;
    // Bucket 0's trees, as many as its count says were written and the copy took.
    const size_t held = std::min(buckets_[0], ready.trees);
    const D3D12_RANGE treeRange{0, held * sizeof(ForestTreeRecord)};
    if (FAILED(ready.arena.resource->Map(0, &treeRange, &mapped)) || !mapped)
        return;
    trees_.resize(held);
    std::memcpy(trees_.data(), mapped, held * sizeof(ForestTreeRecord));
    ready.arena.resource->Unmap(0, &none);
    ready.trees = 0;
    ++treesRead_;
}

std::string D3D12ForestByRay::walkedTreesReport(uint32_t count) const
{
    std::string text = strprintf("near forest by ray, walked in software: buckets' counts %u %u %u %u; %zu trees "
                                 "read back for the walk's tree\n",
                                 buckets_[0], buckets_[1], buckets_[2], buckets_[3], trees_.size());
    const size_t n = std::min(size_t(count), trees_.size());
    for (size_t i = 0; i < n; ++i) {
        const ForestTreeRecord& t = trees_[i];
        text += strprintf("  %zu: tree A %.1f %.1f %.1f %.2f B %.2f %.3f %.3f %.3f C %.2f %.2f %.3f %.3f\n", i, t[0],
                          t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8], t[9], t[10], t[11]);
    }
    return text;
}

std::string D3D12ForestByRay::nearForestReport(D3D12Gpu& gpu, D3D12Texture* instances, uint32_t slots, uint32_t count)
{
    // Walked in software there are no instances: the trees that came back are what was traced.
    if ((!instances || !instances->resource) && treesRead_ > 0)
        return walkedTreesReport(count);
    if (!instances || !instances->resource || !arena_.resource || !counts_.resource)
        return "the near forest's instances are not made\n";
    const uint32_t n = std::min(count, slots);
    const uint64_t rows = uint64_t(std::max(n, 1u)) * 64;
    std::string refusal;
    D3D12HostBuffer instanceCopy = gpu.createReadbackBuffer(rows, &refusal);
    D3D12HostBuffer treeCopy = instanceCopy.resource ? gpu.createReadbackBuffer(rows, &refusal) : D3D12HostBuffer{};
    D3D12HostBuffer countCopy = treeCopy.resource ? gpu.createReadbackBuffer(16, &refusal) : D3D12HostBuffer{};
    if (!countCopy.resource)
        return "no readback: " + refusal + "\n";
    const uint64_t bytes = uint64_t(n) * 64;
    if (n > 0 && instances->byteSize >= bytes)
        gpu.copyBufferToHost(instanceCopy, 0, *instances, 0, bytes);
    if (n > 0 && arena_.byteSize >= bytes)
        gpu.copyBufferToHost(treeCopy, 0, arena_, 0, bytes);
    gpu.copyBufferToHost(countCopy, 0, counts_, 0, 16);
    gpu.submit(false);
    gpu.finish();

    const auto read = [](D3D12HostBuffer& host, size_t size) {
        std::vector<uint8_t> out(size);
        void* mapped = nullptr;
        const D3D12_RANGE range{0, size};
        if (SUCCEEDED(host.resource->Map(0, &range, &mapped)) && mapped)
            std::memcpy(out.data(), mapped, size);
        const D3D12_RANGE none{0, 0};
        host.resource->Unmap(0, &none);
        return out;
    };
    const std::vector<uint8_t> rowsOut = read(instanceCopy, size_t(rows));
    const std::vector<uint8_t> trees = read(treeCopy, size_t(rows));
    const std::vector<uint8_t> countsOut = read(countCopy, 16);
    uint32_t c[4];
    std::memcpy(c, countsOut.data(), 16);
    std::string text = strprintf("near forest instances: buckets' counts %u %u %u %u; %u slots\n", c[0], c[1], c[2],
                                 c[3], slots);
    for (uint32_t i = 0; i < n; ++i) {
        float m[12];
        uint32_t idMask = 0, flagsContribution = 0, low = 0, high = 0;
        const uint8_t* row = rowsOut.data() + size_t(i) * 64;
        std::memcpy(m, row, 48);
        std::memcpy(&idMask, row + 48, 4);
        std::memcpy(&flagsContribution, row + 52, 4);
        std::memcpy(&low, row + 56, 4);
        std::memcpy(&high, row + 60, 4);
        float t[12];
        std::memcpy(t, trees.data() + size_t(i) * 64, 48);
        text += strprintf("  %u: rows [%.3f %.3f %.3f %.1f] [%.3f %.3f %.3f %.1f] [%.3f %.3f %.3f %.1f] id %06x mask "
                          "%02x flags %02x as %08x%08x | tree A %.1f %.1f %.1f %.2f B %.2f %.3f %.3f %.3f C %.2f "
                          "%.2f %.3f %.3f\n",
                          i, m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9], m[10], m[11],
                          idMask & 0xFFFFFFu, idMask >> 24, flagsContribution >> 24, high, low, t[0], t[1], t[2], t[3],
                          t[4], t[5], t[6], t[7], t[8], t[9], t[10], t[11]);
    }
    return text;
}

} // namespace qv
