#include "render/d3d12/rays/d3d12_forest_rt.h"

#include "platform/gfx/align_up.h"
#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/pipelines/d3d12_pipelines_door.h"
#include "render/d3d12/rays/forest_rt_block.h"

#include <algorithm>
#include <cstring>

namespace qv {

namespace {

using plat::gfx::alignUp;

constexpr uint64_t kStructureGrain = 256;
constexpr uint32_t kVertexBytes = 64;
constexpr uint32_t kInstanceGroup = 64;
constexpr uint32_t kTreesSlot = 25;
constexpr uint32_t kCountsSlot = 26;
constexpr uint32_t kInstancesSlot = 3;
constexpr uint32_t kBlockSlot = 1;

// Its one micro-triangle in the 4-state format's state 3 leaves each hit to the alpha
// test, as without micromaps.
constexpr uint32_t kDefaultMicromapBytes = 128;
constexpr uint8_t kUnknownOpaqueStates = 0x03;

uint64_t addressOf(const D3D12Texture& t)
{
    return t.resource ? t.resource->GetGPUVirtualAddress() : 0;
}

// The bottom-level inputs of tree model m: its trunk, then its leaves when it has any.
std::vector<RtGeometry> treeGeometries(const ForestRtMesh& mesh, uint32_t m, uint64_t micromaps,
                                       uint64_t micromapIndices)
{
    RtGeometry trunk;
    trunk.vertexAddress = addressOf(*mesh.vertices) +
                          (uint64_t(m) * mesh.modelVertices + mesh.firstVertex) * kVertexBytes;
    trunk.vertexCount = mesh.modelVertices;
    trunk.vertexStride = kVertexBytes;
    trunk.vertexFormat = DXGI_FORMAT_R32G32B32_FLOAT;
    trunk.indexAddress = addressOf(*mesh.indices);
    trunk.indexCount = mesh.trunkIndices;
    trunk.indexFormat = DXGI_FORMAT_R16_UINT;
    trunk.opaque = true;
    std::vector<RtGeometry> out{trunk};
    if (mesh.leafIndices == 0)
        return out;
    RtGeometry leaves = trunk;
    leaves.indexAddress = addressOf(*mesh.indices) + uint64_t(mesh.trunkIndices) * 2;
    leaves.indexCount = mesh.leafIndices;
    leaves.opaque = false;
    if (micromaps != 0) {
        leaves.micromapArrayAddress = micromaps;
        leaves.micromapIndexAddress = micromapIndices + uint64_t(m) * (mesh.leafIndices / 3) * 4;
        leaves.micromapIndexFormat = DXGI_FORMAT_R32_UINT;
        leaves.micromapBaseLocation = 0;
    }
    out.push_back(leaves);
    return out;
}

} // namespace

D3D12ForestRt::D3D12ForestRt() = default;

// The running bake is joined by its worker's own destructor before anything it reads goes.
D3D12ForestRt::~D3D12ForestRt() = default;

bool D3D12ForestRt::buildTreeLevels(D3D12Gpu& gpu, const ForestRtMesh& mesh, bool withMicromaps)
{
    if (!mesh.vertices || !mesh.vertices->resource || !mesh.indices || !mesh.indices->resource ||
        mesh.modelVertices == 0 || mesh.trunkIndices == 0) {
        reason_ = "the forest's mesh is not on the device";
        return false;
    }
    const bool micromapped = withMicromaps && micromaps_.resource && micromapIndices_.resource;
    gpu.transition(*mesh.vertices, d3d12_state::structureBuildInput);
    gpu.transition(*mesh.indices, d3d12_state::structureBuildInput);
    if (micromapped)
        gpu.transition(micromapIndices_, d3d12_state::structureBuildInput);
    gpu.flushBarriers();
    const uint64_t micromaps = micromapped ? addressOf(micromaps_) : 0;
    const uint64_t indices = micromapped ? addressOf(micromapIndices_) : 0;

    std::array<std::vector<RtGeometry>, treeModels> geometries;
    std::array<uint64_t, treeModels> offsets{};
    uint64_t total = 0;
    for (uint32_t m = 0; m < treeModels; ++m) {
        geometries[m] = treeGeometries(mesh, m, micromaps, indices);
        RtGeometryDescStorage storage;
        const D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS inputs = rtGeometryDescs(
            geometries[m].data(), uint32_t(geometries[m].size()), false, storage);
        D3D12_RAYTRACING_ACCELERATION_STRUCTURE_PREBUILD_INFO info{};
        gpu.device()->GetRaytracingAccelerationStructurePrebuildInfo(&inputs, &info);
        if (info.ResultDataMaxSizeInBytes == 0) {
            reason_ = "the device gave a tree's structure no size";
            return false;
        }
        offsets[m] = total;
        total += alignUp(info.ResultDataMaxSizeInBytes, kStructureGrain);
    }
    D3D12Texture pool;
    std::string error;
    if (!gpu.createAccelerationBuffer(total, pool, "bottom", &error)) {
        reason_ = "the trees' structures: " + error;
        return false;
    }
    gpu.countStructureBytes(total);
    for (uint32_t m = 0; m < treeModels; ++m)
        if (!gpu.buildInPool(geometries[m].data(), uint32_t(geometries[m].size()), pool, offsets[m], &error)) {
            reason_ = "a tree's structure: " + error;
            gpu.forgetStructureBytes(total); // the new pool goes; the old one stays
            return false;
        }
    gpu.barrierAfterBuild(pool);
    if (pool_.resource)
        gpu.forgetStructureBytes(poolBytes_);
    pool_ = std::move(pool);
    offsets_ = offsets;
    poolBytes_ = total;
    gpu.transition(*mesh.vertices, d3d12_state::geometryRead);
    gpu.transition(*mesh.indices, d3d12_state::geometryRead);
    gpu.flushBarriers();
    return true;
}

void D3D12ForestRt::wishMicromaps(bool wanted, uint32_t level, const std::string& programsReason)
{
    micromapsWanted_ = wanted;
    if (!bakeStarted_)
        micromapLevel_ = std::min(level, ForestRtWorker::deepestLevel);
    if (!wanted && !micromapsInUse_)
        micromapReason_ = programsReason;
}

bool D3D12ForestRt::startBake(const D3D12Gpu& gpu)
{
    // Whatever the wish says, a device that cannot use them bakes none.
    const D3D12DeviceFeatures& f = gpu.features();
    if (!micromapsWanted_ || bakeStarted_ || f.raytracingTier < D3D12_RAYTRACING_TIER_1_2 || f.shaderModel < 0x69)
        return false;
    bakeStarted_ = true;
    if (!prepared_) {
        if (micromapReason_.empty())
            micromapReason_ = "nothing to bake them from";
        return false;
    }
    running_ = std::move(prepared_);
    running_->largestLevel = std::min(micromapLevel_, ForestRtWorker::deepestLevel);
    running_->start();
    return true;
}

void D3D12ForestRt::finishTreeMicromaps(D3D12Gpu& gpu, const ForestRtMesh& mesh)
{
    if (!running_)
        return;
    std::unique_ptr<ForestRtWorker> bake = std::move(running_);
    if (bake->thread.joinable())
        bake->thread.join();
    TreeBake& merged = bake->merged;
    stats_ = ForestMicromapStats{};
    stats_.descriptions = uint32_t(merged.descriptions.size());
    std::copy(std::begin(merged.wholly), std::end(merged.wholly), stats_.wholly);
    stats_.smallestLevel = merged.smallestLevel;
    stats_.largestLevel = merged.largestLevel;
    stats_.microTriangles = merged.microTriangles;
    std::copy(std::begin(merged.perState), std::end(merged.perState), stats_.perState);
    if (merged.descriptions.empty()) {
        merged.descriptions.push_back({0, 0 | kMicromapFourStates << 16});
        merged.data.assign(kDefaultMicromapBytes, kUnknownOpaqueStates);
    }
    stats_.dataBytes = merged.data.size();
    std::vector<uint32_t> joined;
    for (const std::vector<uint32_t>& list : bake->indices)
        joined.insert(joined.end(), list.begin(), list.end());

    std::vector<D3D12_RAYTRACING_OPACITY_MICROMAP_DESC> descs(merged.descriptions.size());
    static_assert(sizeof(D3D12_RAYTRACING_OPACITY_MICROMAP_DESC) == 8);
    std::memcpy(descs.data(), merged.descriptions.data(), descs.size() * 8);
    std::string error;
    bool made = gpu.buildMicromaps(merged.data.data(), merged.data.size(), descs.data(), uint32_t(descs.size()),
                                   micromaps_, &error);
    const uint64_t bytes = uint64_t(joined.size()) * 4;
    if (made)
        made = gpu.createGpuBuffer(micromapIndices_, bytes, 0, false, &error);
    if (made) {
        gpu.openCommandList();
        const D3D12RingSpan span = bytes <= D3D12Gpu::uploadPageBytes
                                       ? gpu.stageInRing(gpu.uploadRing(), bytes, kStructureGrain, false)
                                       : gpu.stageOwnPage(bytes, false);
        if (!span) {
            error = "no ring memory for the micromaps' indices";
            made = false;
        } else {
            std::memcpy(span.cpu, joined.data(), bytes);
            gpu.transition(micromapIndices_, d3d12_state::copyDest);
            gpu.flushBarriers();
            gpu.list()->CopyBufferRegion(micromapIndices_.resource.Get(), 0, span.resource, span.offset, bytes);
        }
    }
    bake.reset();
    if (!made) {
        micromaps_ = D3D12Texture{};
        micromapIndices_ = D3D12Texture{};
        micromapReason_ = "the micromaps were refused: " + error;
        return;
    }
    if (buildTreeLevels(gpu, mesh, true)) {
        micromapsInUse_ = true;
        micromapReason_.clear();
    } else {
        micromapReason_ = "the trees' levels with their micromaps: " + reason_;
    }
}

bool D3D12ForestRt::writeInstances(D3D12Gpu& gpu, D3D12DrawState& drawState, const ForestRtFrame& frame, uint32_t slots)
{
    std::array<uint64_t, treeModels> structures{};
    for (uint32_t m = 0; m < treeModels; ++m)
        structures[m] = addressOf(pool_) + offsets_[m];
    const ForestRtBlock block = makeForestRtBlock(slots, frame.origin, structures, frame.sun, frame.spheres,
                                                  frame.reach);
    sphereCount_ = uint32_t(frame.spheres.size());

    const DrawBindings saved = drawState.bindings();
    drawState.clearBindings();
    drawState.constants[kBlockSlot] = gpu.uploadConstants(&block, sizeof block,
                                                          std::max<uint32_t>(sizeof block, frame.blockMinimum));
    drawState.textures[kTreesSlot] = frame.arenaTrees;
    drawState.textures[kCountsSlot] = frame.arenaCounts;
    drawState.unordered[kInstancesSlot] = &instances_;
    const bool dispatched = drawState.dispatchCompute(frame.program, (slots + kInstanceGroup - 1) / kInstanceGroup, 1,
                                                      1);
    std::fill(std::begin(drawState.unordered), std::end(drawState.unordered), nullptr);
    drawState.setBindings(saved);
    return dispatched;
}

bool D3D12ForestRt::buildForestTopLevel(D3D12Gpu& gpu, D3D12DrawState& drawState, const ForestRtFrame& frame)
{
    if (!frame.forestDrawn) {
        reason_ = "the forest is not drawn";
        return false;
    }
    if (!frame.program) {
        reason_ = frame.programFailure.empty() ? "its program was not made" : "its program: " + frame.programFailure;
        return false;
    }
    if (gpu.features().raytracingTier < D3D12_RAYTRACING_TIER_1_1) {
        reason_ = "the device has no inline ray queries (DXR tier 1.1)";
        return false;
    }
    if (!levelsAttempted_) {
        levelsAttempted_ = true;
        const D3D12Stopwatch watch;
        if (buildTreeLevels(gpu, frame.mesh, false)) {
            levelsMs_ = watch.ms();
            levelsReady_ = true;
        }
    }
    if (!levelsReady_)
        return false;
    startBake(gpu);
    if (running_ && running_->done.load(std::memory_order_acquire))
        finishTreeMicromaps(gpu, frame.mesh);
    if (!frame.arenaTrees || !frame.arenaTrees->resource || !frame.arenaCounts || !frame.arenaCounts->resource) {
        reason_ = "its trees are not gathered yet";
        return false;
    }
    const uint32_t slots = forestInstanceSlots(frame.arenaCount);
    std::string error;
    if (instances_.byteSize < uint64_t(slots) * instanceBytes &&
        !gpu.createGpuBuffer(instances_, uint64_t(slots) * instanceBytes, 16, true, &error)) {
        reason_ = "the instances' buffer: " + error;
        return false;
    }
    if (!writeInstances(gpu, drawState, frame, slots)) {
        reason_ = "the instances' dispatch failed";
        return false;
    }
    gpu.transition(instances_, d3d12_state::structureBuildInput);
    gpu.flushBarriers();
    const bool reuse = ring_.advance(gpu.lastSignaled() + 1, gpu.fence()->GetCompletedValue());
    D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS inputs{};
    inputs.Type = D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE_TOP_LEVEL;
    inputs.Flags = D3D12_RAYTRACING_ACCELERATION_STRUCTURE_BUILD_FLAG_PREFER_FAST_BUILD;
    inputs.NumDescs = slots;
    inputs.DescsLayout = D3D12_ELEMENTS_LAYOUT_ARRAY;
    inputs.InstanceDescs = addressOf(instances_);
    if (!gpu.buildStructure(inputs, ring_.level(), "top", &error, reuse, true)) {
        reason_ = "the top level: " + error;
        return false;
    }
    instanceSlots_ = slots;
    ++topLevelBuilds_;
    reason_.clear();
    return true;
}

} // namespace qv
