// The device layer's ray-tracing structures: bottom levels alone or packed in a pool, top
// levels from instance records, micromap arrays, staged world meshes and their two-step
// compaction, and the view tables the ray queries reach buffers and textures through.

#include "render/d3d12/device/d3d12_gpu.h"

#include "platform/gfx/align_up.h"
#include "platform/gfx/d3d12_buffer_desc.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <tuple>

namespace qv {

namespace {

using plat::gfx::alignUp;

constexpr uint64_t kStructureGrain = 256;
constexpr uint64_t kQueryBytes = 256;
constexpr uint64_t kInstanceBytes = sizeof(D3D12_RAYTRACING_INSTANCE_DESC);
constexpr uint64_t kRingRequestLimit = D3D12Gpu::uploadPageBytes;
constexpr uint32_t kMicromapDescsInRing = 1048576;

const char* const kNoInlineQueries = "the device has no inline ray queries (DXR tier 1.1)";
const char* const kNoMicromaps = "the device has no opacity micromaps (ray tracing tier 1.2)";

void tell(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
}

bool inlineQueries(uint32_t tier)
{
    return tier >= D3D12_RAYTRACING_TIER_1_1;
}

uint32_t micromapIndexStride(uint64_t address, uint32_t format)
{
    if (address == 0)
        return 0;
    switch (format) {
    case DXGI_FORMAT_R32_UINT: return 4;
    case DXGI_FORMAT_R16_UINT: return 2;
    case DXGI_FORMAT_R8_UINT: return 1;
    default: return 0;
    }
}

// The barrier that makes a structure written by a copy readable by builds and queries.
D3D12_BUFFER_BARRIER afterCopyBarrier(ID3D12Resource* resource)
{
    D3D12_BUFFER_BARRIER b{};
    b.SyncBefore = D3D12_BARRIER_SYNC_COPY_RAYTRACING_ACCELERATION_STRUCTURE;
    b.SyncAfter = d3d12_state::syncOf(D3D12_BARRIER_SYNC_BUILD_RAYTRACING_ACCELERATION_STRUCTURE,
                                      D3D12_BARRIER_SYNC_ALL_SHADING);
    b.AccessBefore = D3D12_BARRIER_ACCESS_RAYTRACING_ACCELERATION_STRUCTURE_WRITE;
    b.AccessAfter = D3D12_BARRIER_ACCESS_RAYTRACING_ACCELERATION_STRUCTURE_READ;
    b.pResource = resource;
    b.Size = UINT64_MAX;
    return b;
}

constexpr D3D12ResourceState kPostbuildDestination{
    D3D12_BARRIER_LAYOUT_UNDEFINED, D3D12_BARRIER_SYNC_EMIT_RAYTRACING_ACCELERATION_STRUCTURE_POSTBUILD_INFO,
    D3D12_BARRIER_ACCESS_UNORDERED_ACCESS, true};

} // namespace

D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS
rtGeometryDescs(const RtGeometry* geometries, uint32_t count, bool allowCompaction, RtGeometryDescStorage& storage)
{
    // Sized before any pointer into them is taken.
    storage.geometries.assign(count, {});
    storage.triangles.assign(count, {});
    storage.linkages.assign(count, {});
    for (uint32_t i = 0; i < count; ++i) {
        const RtGeometry& g = geometries[i];
        D3D12_RAYTRACING_GEOMETRY_TRIANGLES_DESC& t = storage.triangles[i];
        t.Transform3x4 = g.transformAddress;
        const bool indexed = g.indexAddress != 0;
        t.IndexFormat = indexed ? DXGI_FORMAT(g.indexFormat) : DXGI_FORMAT_UNKNOWN;
        t.IndexCount = indexed ? g.indexCount : 0;
        t.VertexFormat = DXGI_FORMAT(g.vertexFormat);
        t.VertexCount = g.vertexCount;
        t.IndexBuffer = g.indexAddress;
        t.VertexBuffer = {g.vertexAddress, g.vertexStride};
        D3D12_RAYTRACING_GEOMETRY_DESC& d = storage.geometries[i];
        if (g.micromapArrayAddress == 0) {
            d.Type = D3D12_RAYTRACING_GEOMETRY_TYPE_TRIANGLES;
            d.Flags = g.opaque ? D3D12_RAYTRACING_GEOMETRY_FLAG_OPAQUE : D3D12_RAYTRACING_GEOMETRY_FLAG_NONE;
            d.Triangles = t;
            continue;
        }
        // The micromaps decide opacity, so the geometry is never flagged opaque.
        D3D12_RAYTRACING_GEOMETRY_OMM_LINKAGE_DESC& l = storage.linkages[i];
        l.OpacityMicromapIndexBuffer = {g.micromapIndexAddress,
                                        micromapIndexStride(g.micromapIndexAddress, g.micromapIndexFormat)};
        l.OpacityMicromapIndexFormat = g.micromapIndexAddress != 0 ? DXGI_FORMAT(g.micromapIndexFormat)
                                                                   : DXGI_FORMAT_UNKNOWN;
        l.OpacityMicromapBaseLocation = g.micromapBaseLocation;
        l.OpacityMicromapArray = g.micromapArrayAddress;
        d.Type = D3D12_RAYTRACING_GEOMETRY_TYPE_OMM_TRIANGLES;
        d.Flags = D3D12_RAYTRACING_GEOMETRY_FLAG_NONE;
        const D3D12_RAYTRACING_GEOMETRY_OMM_TRIANGLES_DESC omm{&t, &l};
        std::memcpy(&d.Triangles, &omm, sizeof omm);
    }
    D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS inputs{};
    inputs.Type = D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE_BOTTOM_LEVEL;
    inputs.Flags = D3D12_RAYTRACING_ACCELERATION_STRUCTURE_BUILD_FLAG_PREFER_FAST_TRACE;
    if (allowCompaction)
        inputs.Flags |= D3D12_RAYTRACING_ACCELERATION_STRUCTURE_BUILD_FLAG_ALLOW_COMPACTION;
    inputs.NumDescs = count;
    inputs.DescsLayout = D3D12_ELEMENTS_LAYOUT_ARRAY;
    inputs.pGeometryDescs = storage.geometries.data();
    return inputs;
}

bool D3D12Gpu::createAccelerationBuffer(uint64_t size, D3D12Texture& texture, const std::string& level,
                                        std::string* error)
{
    texture = D3D12Texture{};
    const D3D12_HEAP_PROPERTIES heap{D3D12_HEAP_TYPE_DEFAULT, D3D12_CPU_PAGE_PROPERTY_UNKNOWN,
                                     D3D12_MEMORY_POOL_UNKNOWN, 0, 0};
    const D3D12_RESOURCE_DESC1 desc = plat::gfx::bufferDesc(
        size, D3D12_RESOURCE_FLAGS(D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS |
                                   D3D12_RESOURCE_FLAG_RAYTRACING_ACCELERATION_STRUCTURE));
    const HRESULT result = device_->CreateCommittedResource3(&heap, D3D12_HEAP_FLAG_NONE, &desc,
                                                             D3D12_BARRIER_LAYOUT_UNDEFINED, nullptr, nullptr, 0,
                                                             nullptr, IID_PPV_ARGS(&texture.resource));
    if (FAILED(result)) {
        tell(error, "cannot make a " + level + "-level structure (" + hresultText(result) + ")");
        return false;
    }
    ++counters_.buffersMade;
    texture.owner = this;
    texture.isBuffer = true;
    texture.accelerationStructure = true;
    texture.byteSize = size;
    texture.width = uint32_t(std::min<uint64_t>(size, UINT32_MAX));
    texture.height = 1;
    texture.gpuAddress = texture.resource->GetGPUVirtualAddress();
    return true;
}

bool D3D12Gpu::ensureScratch(uint64_t need, std::string* error)
{
    if (rtScratch_.resource && rtScratch_.byteSize >= need)
        return true;
    if (!createGpuBuffer(rtScratch_, need, 0, true, error))
        return false;
    scratchInUse_ = false;
    return true;
}

// Builds that share the scratch run one after another.
void D3D12Gpu::barrierOnScratch()
{
    if (scratchInUse_) {
        D3D12_BUFFER_BARRIER b{};
        b.SyncBefore = D3D12_BARRIER_SYNC_BUILD_RAYTRACING_ACCELERATION_STRUCTURE;
        b.SyncAfter = D3D12_BARRIER_SYNC_BUILD_RAYTRACING_ACCELERATION_STRUCTURE;
        b.AccessBefore = D3D12_BARRIER_ACCESS_UNORDERED_ACCESS;
        b.AccessAfter = D3D12_BARRIER_ACCESS_UNORDERED_ACCESS;
        b.pResource = rtScratch_.resource.Get();
        b.Size = UINT64_MAX;
        bufferBarriers_.push_back(b);
        ++counters_.barriersQueued;
    }
    flushBarriers();
}

bool D3D12Gpu::buildStructure(const D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS& inputs,
                              D3D12Texture& destination, const std::string& level, std::string* error, bool reuse,
                              bool makeView)
{
    openCommandList();
    D3D12_RAYTRACING_ACCELERATION_STRUCTURE_PREBUILD_INFO info{};
    device_->GetRaytracingAccelerationStructurePrebuildInfo(&inputs, &info);
    if (info.ResultDataMaxSizeInBytes == 0) {
        tell(error, "the device gave a " + level + "-level structure no size");
        return false;
    }
    const uint64_t size = alignUp(info.ResultDataMaxSizeInBytes, kStructureGrain);
    const bool reused = reuse && destination.resource && destination.isBuffer &&
                        destination.resource->GetDesc().Flags & D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS &&
                        destination.shaderViewSlot != 0 && destination.byteSize >= size;
    if (!reused && !createAccelerationBuffer(size, destination, level, error))
        return false;
    if (!ensureScratch(alignUp(std::max<uint64_t>(info.ScratchDataSizeInBytes, 1), kStructureGrain), error))
        return false;
    barrierOnScratch();
    D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_DESC build{};
    build.DestAccelerationStructureData = destination.resource->GetGPUVirtualAddress();
    build.Inputs = inputs;
    build.ScratchAccelerationStructureData = rtScratch_.resource->GetGPUVirtualAddress();
    list_->BuildRaytracingAccelerationStructure(&build, 0, nullptr);
    scratchInUse_ = true;
    rtScratch_.sync = D3D12_BARRIER_SYNC_BUILD_RAYTRACING_ACCELERATION_STRUCTURE;
    rtScratch_.access = D3D12_BARRIER_ACCESS_UNORDERED_ACCESS;
    barrierAfterBuild(destination);
    ++rtCounters_.structuresBuilt;
    if (reused) {
        ++rtCounters_.reusedBuilds;
        return true;
    }
    if (makeView && !allocCpuView(destination, error))
        return false;
    rtCounters_.bytesHeld += size;
    return true;
}

bool D3D12Gpu::buildInPool(const RtGeometry* geometries, uint32_t count, D3D12Texture& pool, uint64_t offset,
                           std::string* error)
{
    if (!inlineQueries(features_.raytracingTier)) {
        tell(error, kNoInlineQueries);
        return false;
    }
    if (!pool.resource || offset % kStructureGrain != 0) {
        tell(error, "no pool, or an offset not 256-aligned");
        return false;
    }
    openCommandList();
    RtGeometryDescStorage storage;
    const D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS inputs = rtGeometryDescs(geometries, count, false,
                                                                                        storage);
    D3D12_RAYTRACING_ACCELERATION_STRUCTURE_PREBUILD_INFO info{};
    device_->GetRaytracingAccelerationStructurePrebuildInfo(&inputs, &info);
    const uint64_t size = alignUp(info.ResultDataMaxSizeInBytes, kStructureGrain);
    if (info.ResultDataMaxSizeInBytes == 0 || offset > pool.byteSize || size > pool.byteSize - offset) {
        tell(error, "it does not fit the pool");
        return false;
    }
    if (!ensureScratch(alignUp(std::max<uint64_t>(info.ScratchDataSizeInBytes, 1), kStructureGrain), error))
        return false;
    barrierOnScratch();
    D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_DESC build{};
    build.DestAccelerationStructureData = pool.resource->GetGPUVirtualAddress() + offset;
    build.Inputs = inputs;
    build.ScratchAccelerationStructureData = rtScratch_.resource->GetGPUVirtualAddress();
    list_->BuildRaytracingAccelerationStructure(&build, 0, nullptr);
    scratchInUse_ = true;
    ++rtCounters_.structuresBuilt;
    return true;
}

bool D3D12Gpu::buildMicromaps(const void* data, uint64_t bytes, const D3D12_RAYTRACING_OPACITY_MICROMAP_DESC* descs,
                              uint32_t count, D3D12Texture& destination, std::string* error)
{
    if (features_.raytracingTier < D3D12_RAYTRACING_TIER_1_2) {
        tell(error, kNoMicromaps);
        return false;
    }
    if (!descs || count == 0 || !data || bytes == 0) {
        tell(error, "no micromaps");
        return false;
    }
    std::vector<D3D12_RAYTRACING_OPACITY_MICROMAP_HISTOGRAM_ENTRY> histogram;
    for (uint32_t i = 0; i < count; ++i) {
        const auto same = [&](const D3D12_RAYTRACING_OPACITY_MICROMAP_HISTOGRAM_ENTRY& e) {
            return e.SubdivisionLevel == descs[i].SubdivisionLevel && uint32_t(e.Format) == descs[i].Format;
        };
        if (auto at = std::find_if(histogram.begin(), histogram.end(), same); at != histogram.end())
            ++at->Count;
        else
            histogram.push_back(
                {1, descs[i].SubdivisionLevel, D3D12_RAYTRACING_OPACITY_MICROMAP_FORMAT(descs[i].Format)});
    }
    openCommandList();
    const uint64_t descBytes = uint64_t(count) * sizeof(D3D12_RAYTRACING_OPACITY_MICROMAP_DESC);
    const D3D12RingSpan dataSpan = bytes <= kRingRequestLimit ? stageInRing(uploadRing_, bytes, kStructureGrain, false)
                                                              : stageOwnPage(bytes, false);
    const D3D12RingSpan descSpan = dataSpan ? (count <= kMicromapDescsInRing
                                                   ? stageInRing(uploadRing_, descBytes, kStructureGrain, false)
                                                   : stageOwnPage(descBytes, false))
                                            : D3D12RingSpan{};
    if (!dataSpan || !descSpan) {
        tell(error, "no ring memory for the micromaps' inputs");
        return false;
    }
    std::memcpy(dataSpan.cpu, data, bytes);
    std::memcpy(descSpan.cpu, descs, descBytes);
    D3D12_RAYTRACING_OPACITY_MICROMAP_ARRAY_DESC array{};
    array.NumOmmHistogramEntries = uint32_t(histogram.size());
    array.pOmmHistogram = histogram.data();
    array.InputBuffer = dataSpan.gpuAddress;
    array.PerOmmDescs = {descSpan.gpuAddress, sizeof(D3D12_RAYTRACING_OPACITY_MICROMAP_DESC)};
    D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS inputs{};
    inputs.Type = D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE_OPACITY_MICROMAP_ARRAY;
    inputs.Flags = D3D12_RAYTRACING_ACCELERATION_STRUCTURE_BUILD_FLAG_PREFER_FAST_TRACE;
    inputs.NumDescs = 1;
    inputs.DescsLayout = D3D12_ELEMENTS_LAYOUT_ARRAY;
    // The newer headers keep the micromap array's description in the geometry pointer's place.
    inputs.pGeometryDescs = reinterpret_cast<const D3D12_RAYTRACING_GEOMETRY_DESC*>(&array);
    return buildStructure(inputs, destination, "micromap", error, false, false);
}

bool D3D12Gpu::buildTopStructure(const RtInstance* instances, uint32_t count, D3D12Texture& destination,
                                 std::string* error, bool reuse)
{
    if (!inlineQueries(features_.raytracingTier)) {
        tell(error, kNoInlineQueries);
        return false;
    }
    openCommandList();
    // An empty top level still has one record's room, so its address is real.
    const uint64_t bytes = std::max<uint64_t>(count, 1) * kInstanceBytes;
    const D3D12RingSpan span = bytes <= kRingRequestLimit
                                   ? stageInRing(uploadRing_, bytes, D3D12_RAYTRACING_INSTANCE_DESCS_BYTE_ALIGNMENT,
                                                 false)
                                   : stageOwnPage(bytes, false);
    if (!span) {
        tell(error, "no ring memory for the instances");
        return false;
    }
    std::memset(span.cpu, 0, bytes);
    for (uint32_t i = 0; i < count; ++i) {
        const RtInstance& in = instances[i];
        D3D12_RAYTRACING_INSTANCE_DESC out{};
        std::memcpy(out.Transform, in.transform, sizeof out.Transform);
        out.InstanceID = in.id & 0xFFFFFF;
        out.InstanceMask = in.mask & 0xFF;
        out.InstanceContributionToHitGroupIndex = in.contribution & 0xFFFFFF;
        out.Flags = in.flags & 0xFF;
        out.AccelerationStructure = in.structure && in.structure->resource
                                        ? in.structure->resource->GetGPUVirtualAddress()
                                        : in.structureAddress;
        std::memcpy(span.cpu + i * kInstanceBytes, &out, kInstanceBytes);
    }
    D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS inputs{};
    inputs.Type = D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE_TOP_LEVEL;
    inputs.Flags = D3D12_RAYTRACING_ACCELERATION_STRUCTURE_BUILD_FLAG_PREFER_FAST_BUILD;
    inputs.NumDescs = count;
    inputs.DescsLayout = D3D12_ELEMENTS_LAYOUT_ARRAY;
    inputs.InstanceDescs = span.gpuAddress;
    return buildStructure(inputs, destination, "top", error, reuse, true);
}

bool D3D12Gpu::buildStagedMesh(RtStagedMesh& mesh, D3D12Texture& destination, std::string* error)
{
    if (!mesh.upload || !mesh.result || !mesh.scratch) {
        tell(error, mesh.reason.empty() ? "not staged" : mesh.reason);
        return false;
    }
    if (!inlineQueries(features_.raytracingTier)) {
        tell(error, kNoInlineQueries);
        return false;
    }
    openCommandList();
    destination = D3D12Texture{};
    destination.resource = mesh.result;
    destination.owner = this;
    destination.isBuffer = true;
    destination.accelerationStructure = true;
    destination.byteSize = mesh.resultBytes;
    destination.width = uint32_t(std::min<uint64_t>(mesh.resultBytes, UINT32_MAX));
    destination.height = 1;
    destination.gpuAddress = mesh.result->GetGPUVirtualAddress();
    if (!allocCpuView(destination, error)) {
        destination = D3D12Texture{};
        return false;
    }
    mesh.result.Reset();
    const D3D12_GPU_VIRTUAL_ADDRESS upload = mesh.upload->GetGPUVirtualAddress();
    RtGeometry geometry;
    geometry.vertexAddress = upload;
    geometry.vertexCount = mesh.vertexCount;
    geometry.vertexStride = 12;
    geometry.vertexFormat = DXGI_FORMAT_R32G32B32_FLOAT;
    if (mesh.indexCount != 0) {
        geometry.indexAddress = upload + mesh.indexOffset;
        geometry.indexCount = mesh.indexCount;
        geometry.indexFormat = DXGI_FORMAT_R32_UINT;
    }
    geometry.opaque = true;
    RtGeometryDescStorage storage;
    D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_DESC build{};
    build.DestAccelerationStructureData = destination.gpuAddress;
    build.Inputs = rtGeometryDescs(&geometry, 1, true, storage);
    build.ScratchAccelerationStructureData = mesh.scratch->GetGPUVirtualAddress();
    list_->BuildRaytracingAccelerationStructure(&build, 0, nullptr);
    barrierAfterBuild(destination);
    releaseLater(std::move(mesh.upload));
    releaseLater(std::move(mesh.scratch));
    ++rtCounters_.structuresBuilt;
    rtCounters_.bytesHeld += mesh.resultBytes;
    std::string reason;
    if (!askCompactedSize(destination, mesh.query, &reason))
        mesh.reason = "its compacted size not asked for: " + reason;
    return true;
}

void D3D12Gpu::dropStagedMesh(RtStagedMesh& mesh)
{
    // ComPtr answers & with a reference object of its own.
    for (D3D12Held<ID3D12Resource>* held :
         {std::addressof(mesh.upload), std::addressof(mesh.result), std::addressof(mesh.scratch)})
        if (*held)
            releaseLater(std::move(*held));
}

bool D3D12Gpu::askCompactedSize(D3D12Texture& structure, RtCompactQuery& query, std::string* error)
{
    if (!structure.resource || !structure.isBuffer ||
        !(structure.resource->GetDesc().Flags & D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS)) {
        tell(error, "no structure");
        return false;
    }
    if (!query.info.resource && !createGpuBuffer(query.info, kQueryBytes, 0, true, error))
        return false;
    if (!query.readback.resource) {
        query.readback = createReadbackBuffer(kQueryBytes, error);
        if (!query.readback.resource)
            return false;
    }
    openCommandList();
    D3D12_BUFFER_BARRIER b{};
    b.SyncBefore = D3D12_BARRIER_SYNC_BUILD_RAYTRACING_ACCELERATION_STRUCTURE;
    b.SyncAfter = d3d12_state::syncOf(D3D12_BARRIER_SYNC_COPY_RAYTRACING_ACCELERATION_STRUCTURE,
                                      D3D12_BARRIER_SYNC_EMIT_RAYTRACING_ACCELERATION_STRUCTURE_POSTBUILD_INFO);
    b.AccessBefore = D3D12_BARRIER_ACCESS_RAYTRACING_ACCELERATION_STRUCTURE_WRITE;
    b.AccessAfter = D3D12_BARRIER_ACCESS_RAYTRACING_ACCELERATION_STRUCTURE_READ;
    b.pResource = structure.resource.Get();
    b.Size = UINT64_MAX;
    bufferBarriers_.push_back(b);
    ++counters_.barriersQueued;
    transition(query.info, kPostbuildDestination);
    flushBarriers();
    const D3D12_RAYTRACING_ACCELERATION_STRUCTURE_POSTBUILD_INFO_DESC info{
        query.info.resource->GetGPUVirtualAddress(),
        D3D12_RAYTRACING_ACCELERATION_STRUCTURE_POSTBUILD_INFO_COMPACTED_SIZE};
    const D3D12_GPU_VIRTUAL_ADDRESS source = structure.resource->GetGPUVirtualAddress();
    list_->EmitRaytracingAccelerationStructurePostbuildInfo(&info, 1, &source);
    if (query.info.isBuffer && query.info.byteSize >= 8 && query.readback.size >= 8) {
        transition(query.info,
                   {D3D12_BARRIER_LAYOUT_UNDEFINED, D3D12_BARRIER_SYNC_COPY, D3D12_BARRIER_ACCESS_COPY_SOURCE, false});
        flushBarriers();
        list_->CopyBufferRegion(query.readback.resource.Get(), 0, query.info.resource.Get(), 0, 8);
    }
    query.fence = lastSignaled_ + 1;
    return true;
}

bool D3D12Gpu::compactStructure(RtCompactQuery& query, D3D12Texture& structure, bool& compacted, std::string* error)
{
    compacted = false;
    if (query.fence == 0 || fence_->GetCompletedValue() < query.fence)
        return false;
    query.fence = 0;
    uint64_t size = 0;
    bool read = false;
    if (query.readback.resource) {
        const D3D12_RANGE range{0, 8};
        void* mapped = nullptr;
        if (SUCCEEDED(query.readback.resource->Map(0, &range, &mapped)) && mapped) {
            std::memcpy(&size, mapped, sizeof size);
            read = true;
            const D3D12_RANGE nothingWritten{0, 0};
            query.readback.resource->Unmap(0, &nothingWritten);
        }
    }
    if (query.readback.resource)
        releaseLater(std::move(query.readback.resource));
    query.readback = {};
    query.info = D3D12Texture{};
    if (!read) {
        tell(error, "its compacted size could not be read");
        return true;
    }
    if (!structure.resource || size == 0)
        return true;
    const uint64_t newSize = alignUp(size, kStructureGrain);
    if (newSize >= structure.byteSize)
        return true;
    openCommandList();
    D3D12Texture smaller;
    if (!createAccelerationBuffer(newSize, smaller, "compacted", error))
        return true;
    list_->CopyRaytracingAccelerationStructure(smaller.gpuAddress, structure.resource->GetGPUVirtualAddress(),
                                               D3D12_RAYTRACING_ACCELERATION_STRUCTURE_COPY_MODE_COMPACT);
    bufferBarriers_.push_back(afterCopyBarrier(smaller.resource.Get()));
    ++counters_.barriersQueued;
    if (structure.shaderViewSlot != 0 && !allocCpuView(smaller, error)) {
        // The copy still runs into the dropped buffer; the fence keeps it alive until then.
        flushBarriers();
        return true;
    }
    const uint64_t held = rtCounters_.bytesHeld + newSize;
    rtCounters_.bytesHeld = held > structure.byteSize ? held - structure.byteSize : 0;
    structure = std::move(smaller);
    ++rtCounters_.compactions;
    flushBarriers();
    compacted = true;
    return true;
}

bool D3D12Gpu::makeShaderViewTable(const D3D12Texture* const* textures, uint32_t count, uint32_t* first)
{
    D3D12_CPU_DESCRIPTOR_HANDLE cpu{};
    D3D12_GPU_DESCRIPTOR_HANDLE gpu{};
    if (count == 0 || !textures || !allocRingViews(count, &cpu, &gpu))
        return false;
    std::vector<D3D12_CPU_DESCRIPTOR_HANDLE> sources;
    sources.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        if (!textures[i] || textures[i]->shaderViewSlot == 0)
            return false;
        sources.push_back(viewHandle(textures[i]->shaderViewSlot));
    }
    const std::vector<UINT> ones(count, 1);
    device_->CopyDescriptors(1, &cpu, &count, count, sources.data(), ones.data(),
                             D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
    if (first)
        *first = uint32_t((gpu.ptr - gpuViews_->GetGPUDescriptorHandleForHeapStart().ptr) /
                          increments_[size_t(Heap::Views)]);
    return true;
}

bool D3D12Gpu::makeRawView(D3D12Texture& record, ID3D12Resource* buffer, uint32_t count)
{
    if (!buffer || count == 0)
        return false;
    if (record.shaderViewSlot == 0) {
        record.shaderViewSlot = takeSlot(Heap::Views);
        if (record.shaderViewSlot == 0)
            return false;
    }
    record.owner = this;
    D3D12_SHADER_RESOURCE_VIEW_DESC desc{};
    desc.Format = DXGI_FORMAT_R32_TYPELESS;
    desc.ViewDimension = D3D12_SRV_DIMENSION_BUFFER;
    desc.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
    desc.Buffer.FirstElement = 0;
    desc.Buffer.NumElements = count;
    desc.Buffer.StructureByteStride = 0;
    desc.Buffer.Flags = D3D12_BUFFER_SRV_FLAG_RAW;
    device_->CreateShaderResourceView(buffer, &desc, viewHandle(record.shaderViewSlot));
    record.viewOnly = true;
    record.stride = 0;
    record.gpuAddress = buffer->GetGPUVirtualAddress();
    record.width = count;
    record.height = 1;
    return true;
}

} // namespace qv
