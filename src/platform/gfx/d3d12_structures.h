#pragma once
// Ray-tracing acceleration structures of the Direct3D 12 stand-in. Their sizes are
// deterministic functions of what they hold; a build writes a small header (kind, counts,
// sizes) at the structure's address and, for a top level, a copy of its instance
// descriptions after it, so that tests can read back what was built. Post-build
// information and structure copies (clones and compactions) read that header.

#include "platform/gfx/d3d12_api.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qv::plat::gfx {

class D3d12Device;

// What a build's inputs hold, read when the build is recorded.
struct StructureInputs {
    uint32_t type = D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE_TOP_LEVEL; // held as bits: see valueOf
    uint32_t flags = 0;
    uint32_t count = 0;      // geometries, instances or histogram entries
    uint64_t primitives = 0; // triangles and boxes, instances, or micromaps
    uint64_t micromapBytes = 0;
    D3D12_ELEMENTS_LAYOUT layout = D3D12_ELEMENTS_LAYOUT_ARRAY;
    uint64_t instances = 0; // a top level's instance descriptions (or their pointers)
};

// The header a build writes at the structure's address.
struct StructureHeader {
    uint32_t magic = 0;
    uint32_t type = 0;
    uint64_t primitives = 0;
    uint64_t resultBytes = 0;
    uint64_t compactedBytes = 0;
    uint64_t contentBytes = 0; // the header and what follows it
    uint64_t reserved[3] = {};
};
static_assert(sizeof(StructureHeader) == 64);
constexpr uint32_t kStructureMagic = 0x53415651; // "QVAS"

[[nodiscard]] bool readInputs(const D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS& in, StructureInputs& out,
                              std::string& reason);
D3D12_RAYTRACING_ACCELERATION_STRUCTURE_PREBUILD_INFO prebuildSizes(const StructureInputs& inputs);
uint64_t compactedSize(const StructureInputs& inputs);

[[nodiscard]] bool buildStructure(D3d12Device& device, const D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_DESC& desc,
                                  const StructureInputs& inputs, std::string& reason);
[[nodiscard]] bool emitPostbuild(D3d12Device& device,
                                 const D3D12_RAYTRACING_ACCELERATION_STRUCTURE_POSTBUILD_INFO_DESC& desc,
                                 const std::vector<uint64_t>& sources, std::string& reason);
[[nodiscard]] bool copyStructure(D3d12Device& device, uint64_t dest, uint64_t source,
                                 D3D12_RAYTRACING_ACCELERATION_STRUCTURE_COPY_MODE mode, std::string& reason);

} // namespace qv::plat::gfx
