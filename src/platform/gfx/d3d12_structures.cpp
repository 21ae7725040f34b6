#include "platform/gfx/d3d12_structures.h"

#include "platform/gfx/align_up.h"

#include "platform/gfx/d3d12_device.h"
#include "platform/gfx/d3d12_resource.h"

#include <cstring>

namespace qv::plat::gfx {

namespace {

constexpr uint64_t kInstanceBytes = sizeof(D3D12_RAYTRACING_INSTANCE_DESC);

// An enum field read as the bits it holds. Debian's headers declare the structure and
// geometry types without their newer values (the micromap array, opacity-micromap
// triangles), and a value outside an enum's declared range may not be loaded as that enum.
template <class E>
uint32_t valueOf(const E& field)
{
    static_assert(sizeof(E) == sizeof(uint32_t));
    uint32_t value = 0;
    std::memcpy(&value, &field, sizeof value);
    return value;
}

uint64_t primitivesOf(const D3D12_RAYTRACING_GEOMETRY_DESC& g)
{
    const uint32_t type = valueOf(g.Type);
    if (type == D3D12_RAYTRACING_GEOMETRY_TYPE_PROCEDURAL_PRIMITIVE_AABBS)
        return g.AABBs.AABBCount;
    const D3D12_RAYTRACING_GEOMETRY_TRIANGLES_DESC* triangles = &g.Triangles;
    if (type == D3D12_RAYTRACING_GEOMETRY_TYPE_OMM_TRIANGLES) {
        D3D12_RAYTRACING_GEOMETRY_OMM_TRIANGLES_DESC omm;
        std::memcpy(&omm, &g.Triangles, sizeof omm);
        triangles = omm.pTriangles;
        if (!triangles)
            return 0;
    }
    return (triangles->IndexCount ? triangles->IndexCount : triangles->VertexCount) / 3;
}

// Reads or writes bytes at a GPU address, inside one resource.
bool reach(D3d12Device& device, uint64_t address, uint64_t bytes, Resource*& memory, uint64_t& offset,
           std::string& reason)
{
    D3d12Resource* resource = device.resourceAt(address, offset);
    if (!resource || bytes > resource->memory().byteSize() - offset) {
        reason = "the address " + std::to_string(address) + " does not hold " + std::to_string(bytes) + " bytes";
        return false;
    }
    memory = &resource->memory();
    return true;
}

bool readAt(D3d12Device& device, uint64_t address, void* out, uint64_t bytes, std::string& reason)
{
    Resource* memory = nullptr;
    uint64_t offset = 0;
    if (!reach(device, address, bytes, memory, offset, reason))
        return false;
    if (memory->readable())
        std::memcpy(out, memory->readable() + offset, bytes);
    else
        std::memset(out, 0, bytes);
    return true;
}

bool writeAt(D3d12Device& device, uint64_t address, const void* data, uint64_t bytes, std::string& reason)
{
    Resource* memory = nullptr;
    uint64_t offset = 0;
    if (!reach(device, address, bytes, memory, offset, reason))
        return false;
    uint8_t* at = memory->writable();
    if (!at) {
        reason = "the system gave no memory for the structure";
        return false;
    }
    std::memcpy(at + offset, data, bytes);
    return true;
}

bool readHeader(D3d12Device& device, uint64_t address, StructureHeader& header, std::string& reason)
{
    if (!readAt(device, address, &header, sizeof header, reason))
        return false;
    if (header.magic == kStructureMagic)
        return true;
    reason = "no structure was built at " + std::to_string(address);
    return false;
}

} // namespace

bool readInputs(const D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS& in, StructureInputs& out,
                std::string& reason)
{
    out = {};
    out.type = valueOf(in.Type);
    out.flags = uint32_t(in.Flags);
    out.count = in.NumDescs;
    out.layout = in.DescsLayout;
    switch (out.type) {
    case D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE_TOP_LEVEL:
        out.primitives = in.NumDescs;
        out.instances = in.InstanceDescs; // a prebuild reads only the count
        return true;
    case D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE_BOTTOM_LEVEL:
        for (uint32_t i = 0; i < in.NumDescs; ++i) {
            const D3D12_RAYTRACING_GEOMETRY_DESC* g = in.DescsLayout == D3D12_ELEMENTS_LAYOUT_ARRAY
                                                          ? &in.pGeometryDescs[i]
                                                          : in.ppGeometryDescs[i];
            out.primitives += primitivesOf(*g);
        }
        return true;
    default:
        if (out.type == D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE_OPACITY_MICROMAP_ARRAY) {
            // The newer headers' union holds the micromap array's description here.
            const auto* array = reinterpret_cast<const D3D12_RAYTRACING_OPACITY_MICROMAP_ARRAY_DESC*>(
                in.pGeometryDescs);
            out.count = array ? array->NumOmmHistogramEntries : 0;
            for (uint32_t i = 0; i < out.count; ++i) {
                const D3D12_RAYTRACING_OPACITY_MICROMAP_HISTOGRAM_ENTRY& e = array->pOmmHistogram[i];
                const uint64_t bits = e.Format == D3D12_RAYTRACING_OPACITY_MICROMAP_FORMAT_OC1_4_STATE ? 2 : 1;
                out.primitives += e.Count;
                out.micromapBytes += uint64_t(e.Count) * ((bits << (2 * e.SubdivisionLevel)) + 7) / 8;
            }
            return true;
        }
        reason = "the structure's type " + std::to_string(out.type) + " is not one the device builds";
        return false;
    }
}

D3D12_RAYTRACING_ACCELERATION_STRUCTURE_PREBUILD_INFO prebuildSizes(const StructureInputs& inputs)
{
    D3D12_RAYTRACING_ACCELERATION_STRUCTURE_PREBUILD_INFO info{};
    switch (inputs.type) {
    case D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE_TOP_LEVEL:
        info.ResultDataMaxSizeInBytes = alignUp(sizeof(StructureHeader) + inputs.primitives * kInstanceBytes + 192,
                                                256);
        break;
    case D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE_BOTTOM_LEVEL:
        info.ResultDataMaxSizeInBytes = alignUp(256 + inputs.primitives * 64, 256);
        break;
    default: info.ResultDataMaxSizeInBytes = alignUp(256 + inputs.micromapBytes + inputs.primitives * 8, 256); break;
    }
    info.ScratchDataSizeInBytes = alignUp(128 + inputs.primitives * 32, 256);
    info.UpdateScratchDataSizeInBytes = info.ScratchDataSizeInBytes;
    return info;
}

uint64_t compactedSize(const StructureInputs& inputs)
{
    if (inputs.type == D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE_BOTTOM_LEVEL)
        return alignUp(256 + inputs.primitives * 48, 256);
    return prebuildSizes(inputs).ResultDataMaxSizeInBytes;
}

bool buildStructure(D3d12Device& device, const D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_DESC& desc,
                    const StructureInputs& inputs, std::string& reason)
{
    const uint64_t result = prebuildSizes(inputs).ResultDataMaxSizeInBytes;
    std::vector<uint8_t> bytes(sizeof(StructureHeader));
    if (inputs.type == D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE_TOP_LEVEL) {
        bytes.resize(sizeof(StructureHeader) + inputs.primitives * kInstanceBytes);
        uint8_t* at = bytes.data() + sizeof(StructureHeader);
        for (uint64_t i = 0; i < inputs.primitives; ++i, at += kInstanceBytes) {
            uint64_t address = inputs.instances + i * kInstanceBytes;
            if (inputs.layout == D3D12_ELEMENTS_LAYOUT_ARRAY_OF_POINTERS &&
                !readAt(device, inputs.instances + i * sizeof(uint64_t), &address, sizeof address, reason))
                return false;
            if (!readAt(device, address, at, kInstanceBytes, reason))
                return false;
        }
    }
    StructureHeader header;
    header.magic = kStructureMagic;
    header.type = inputs.type;
    header.primitives = inputs.primitives;
    header.resultBytes = result;
    header.compactedBytes = compactedSize(inputs);
    header.contentBytes = bytes.size();
    std::memcpy(bytes.data(), &header, sizeof header);
    Resource* memory = nullptr;
    uint64_t offset = 0;
    if (!reach(device, desc.DestAccelerationStructureData, result, memory, offset, reason) ||
        !writeAt(device, desc.DestAccelerationStructureData, bytes.data(), bytes.size(), reason))
        return false;
    D3d12StructureBuild kept;
    kept.type = inputs.type;
    kept.flags = inputs.flags;
    kept.count = inputs.count;
    kept.destination = desc.DestAccelerationStructureData;
    kept.source = desc.SourceAccelerationStructureData;
    kept.scratch = desc.ScratchAccelerationStructureData;
    kept.resultBytes = result;
    device.work().keepBuild(kept);
    return true;
}

bool emitPostbuild(D3d12Device& device, const D3D12_RAYTRACING_ACCELERATION_STRUCTURE_POSTBUILD_INFO_DESC& desc,
                   const std::vector<uint64_t>& sources, std::string& reason)
{
    for (size_t i = 0; i < sources.size(); ++i) {
        StructureHeader header;
        if (!readHeader(device, sources[i], header, reason))
            return false;
        uint64_t answer[2] = {};
        uint64_t bytes = sizeof(uint64_t);
        switch (desc.InfoType) {
        case D3D12_RAYTRACING_ACCELERATION_STRUCTURE_POSTBUILD_INFO_COMPACTED_SIZE:
            answer[0] = header.compactedBytes;
            break;
        case D3D12_RAYTRACING_ACCELERATION_STRUCTURE_POSTBUILD_INFO_CURRENT_SIZE: answer[0] = header.resultBytes; break;
        case D3D12_RAYTRACING_ACCELERATION_STRUCTURE_POSTBUILD_INFO_SERIALIZATION:
            answer[0] = header.resultBytes;
            bytes = sizeof answer;
            break;
        default: answer[0] = header.contentBytes; break;
        }
        if (!writeAt(device, desc.DestBuffer + i * bytes, answer, bytes, reason))
            return false;
    }
    return true;
}

bool copyStructure(D3d12Device& device, uint64_t dest, uint64_t source,
                   D3D12_RAYTRACING_ACCELERATION_STRUCTURE_COPY_MODE mode, std::string& reason)
{
    StructureHeader header;
    if (!readHeader(device, source, header, reason))
        return false;
    if (mode != D3D12_RAYTRACING_ACCELERATION_STRUCTURE_COPY_MODE_CLONE &&
        mode != D3D12_RAYTRACING_ACCELERATION_STRUCTURE_COPY_MODE_COMPACT) {
        reason = "only clones and compactions are copied";
        return false;
    }
    std::vector<uint8_t> bytes(header.contentBytes);
    if (!readAt(device, source, bytes.data(), bytes.size(), reason))
        return false;
    if (mode == D3D12_RAYTRACING_ACCELERATION_STRUCTURE_COPY_MODE_COMPACT)
        header.resultBytes = header.compactedBytes;
    std::memcpy(bytes.data(), &header, sizeof header);
    Resource* memory = nullptr;
    uint64_t offset = 0;
    return reach(device, dest, header.resultBytes, memory, offset, reason) &&
           writeAt(device, dest, bytes.data(), bytes.size(), reason);
}

} // namespace qv::plat::gfx
