#include "render/d3d12/rays/world_mesh_staging.h"

#include "platform/gfx/align_up.h"
#include "platform/gfx/d3d12_buffer_desc.h"
#include "render/d3d12/device/d3d12_device_door.h"

#include <cstring>
#include <utility>

namespace qv {

namespace {

using plat::gfx::alignUp;

constexpr uint64_t kStructureGrain = 256;

// Lets go of the buffer held, then makes a committed buffer of the heap type, size and
// flags; false with "cannot make its NAME (the device's error)" in reason.
bool makeBuildBuffer(ID3D12Device10* device, D3D12_HEAP_TYPE type, uint64_t bytes, D3D12_RESOURCE_FLAGS flags,
                     D3D12Held<ID3D12Resource>& buffer, const char* name, std::string& reason)
{
    buffer.Reset();
    const D3D12_HEAP_PROPERTIES heap{type, D3D12_CPU_PAGE_PROPERTY_UNKNOWN, D3D12_MEMORY_POOL_UNKNOWN, 0, 0};
    const D3D12_RESOURCE_DESC1 desc = plat::gfx::bufferDesc(bytes, flags);
    const HRESULT result = device->CreateCommittedResource3(&heap, D3D12_HEAP_FLAG_NONE, &desc,
                                                            D3D12_BARRIER_LAYOUT_UNDEFINED, nullptr, nullptr, 0,
                                                            nullptr, IID_PPV_ARGS(&buffer));
    if (SUCCEEDED(result))
        return true;
    reason = std::string("cannot make its ") + name + " (" + hresultText(result) + ")";
    return false;
}

bool refuse(RtStagedMesh& mesh, std::string reason)
{
    mesh.upload.Reset();
    mesh.result.Reset();
    mesh.scratch.Reset();
    mesh.reason = std::move(reason);
    return false;
}

} // namespace

bool stageWorldMesh(ID3D12Device10* device, const std::vector<float>& positions, const std::vector<uint32_t>& indices,
                    RtStagedMesh& mesh, D3D12_HEAP_TYPE uploadHeap)
{
    const uint64_t vertices = positions.size() / 3;
    const uint64_t corners = indices.empty() ? vertices : indices.size();
    if (corners < 3 || vertices == 0 || vertices > UINT32_MAX || corners > UINT32_MAX)
        return refuse(mesh, "the mesh has no triangles");
    mesh.vertexCount = uint32_t(vertices);
    mesh.indexCount = uint32_t(indices.size() / 3 * 3);
    mesh.indexOffset = alignUp(vertices * 12, kStructureGrain);
    const uint64_t bytes = mesh.indexOffset + uint64_t(mesh.indexCount) * 4;
    std::string why;
    if (!makeBuildBuffer(device, uploadHeap, bytes, D3D12_RESOURCE_FLAG_NONE, mesh.upload, "inputs' buffer", why))
        return refuse(mesh, why);
    void* mapped = nullptr;
    const D3D12_RANGE nothingRead{0, 0};
    const HRESULT result = mesh.upload->Map(0, &nothingRead, &mapped);
    if (FAILED(result) || !mapped)
        return refuse(mesh, "its inputs' buffer would not map");
    // An empty list is not copied: its data may be null.
    std::memcpy(mapped, positions.data(), vertices * 12);
    if (mesh.indexCount != 0)
        std::memcpy(static_cast<uint8_t*>(mapped) + mesh.indexOffset, indices.data(), uint64_t(mesh.indexCount) * 4);
    mesh.upload->Unmap(0, nullptr);

    RtGeometry geometry;
    geometry.vertexAddress = mesh.upload->GetGPUVirtualAddress();
    geometry.vertexCount = mesh.vertexCount;
    geometry.vertexStride = 12;
    geometry.vertexFormat = DXGI_FORMAT_R32G32B32_FLOAT;
    if (mesh.indexCount != 0) {
        geometry.indexAddress = geometry.vertexAddress + mesh.indexOffset;
        geometry.indexCount = mesh.indexCount;
        geometry.indexFormat = DXGI_FORMAT_R32_UINT;
    }
    geometry.opaque = true;
    RtGeometryDescStorage storage;
    const D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS inputs = rtGeometryDescs(&geometry, 1, true, storage);
    D3D12_RAYTRACING_ACCELERATION_STRUCTURE_PREBUILD_INFO info{};
    device->GetRaytracingAccelerationStructurePrebuildInfo(&inputs, &info);
    if (info.ResultDataMaxSizeInBytes == 0)
        return refuse(mesh, "the device gave it no size");
    mesh.resultBytes = alignUp(info.ResultDataMaxSizeInBytes, kStructureGrain);
    if (!makeBuildBuffer(device, D3D12_HEAP_TYPE_DEFAULT, mesh.resultBytes,
                         D3D12_RESOURCE_FLAGS(D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS |
                                              D3D12_RESOURCE_FLAG_RAYTRACING_ACCELERATION_STRUCTURE),
                         mesh.result, "structure", why))
        return refuse(mesh, why);
    if (!makeBuildBuffer(device, D3D12_HEAP_TYPE_DEFAULT,
                         alignUp(std::max<uint64_t>(info.ScratchDataSizeInBytes, 1), kStructureGrain),
                         D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS, mesh.scratch, "scratch", why))
        return refuse(mesh, why);
    mesh.reason.clear();
    return true;
}

bool stageWorldRows(ID3D12Device10* device, const std::vector<std::array<float, 4>>& rows,
                    D3D12Held<ID3D12Resource>& buffer, std::string& reason, D3D12_HEAP_TYPE uploadHeap)
{
    buffer.Reset();
    if (!device || rows.empty()) {
        reason = "no rows";
        return false;
    }
    const uint64_t bytes = rows.size() * sizeof rows[0];
    if (!makeBuildBuffer(device, uploadHeap, bytes, D3D12_RESOURCE_FLAG_NONE, buffer, "buffer", reason))
        return false;
    void* mapped = nullptr;
    const D3D12_RANGE nothingRead{0, 0};
    if (FAILED(buffer->Map(0, &nothingRead, &mapped)) || !mapped) {
        buffer.Reset();
        reason = "its buffer would not map";
        return false;
    }
    std::memcpy(mapped, rows.data(), bytes);
    buffer->Unmap(0, nullptr);
    return true;
}

bool viewStagedRows(D3D12Gpu& gpu, D3D12Held<ID3D12Resource> rows, uint32_t rowCount, D3D12Texture& tree)
{
    if (!gpu.makeBufferView(tree, rows.Get(), 0, rowCount, 16)) {
        gpu.releaseLater(std::move(rows));
        return false;
    }
    tree.resource = std::move(rows);
    tree.isBuffer = true;
    tree.byteSize = uint64_t(rowCount) * 16;
    tree.stride = 16;
    return true;
}

} // namespace qv
