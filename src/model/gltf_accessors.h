#pragma once

// Accessors read straight from the document's buffers: vertex streams as floats with a
// fixed number of components, index lists as 32-bit indices.

#include <cstdint>
#include <string>
#include <vector>

namespace qv::gltf {

struct DocReader;

// count x wanted floats: element e's component c at e * wanted + c; components the accessor
// lacks are fill. label heads every message.
[[nodiscard]] bool readAccessorFloats(DocReader& reader, int32_t accessor, int32_t wanted, std::vector<float>& values,
                                      const std::string& label, float fill);

// Each index below vertexCount; messages headed "indices".
[[nodiscard]] bool readIndices(DocReader& reader, int32_t accessor, uint64_t vertexCount,
                               std::vector<uint32_t>& indices);

// Bytes of one component (0: not a type this reader takes), and components of an element
// type (0: unknown).
uint32_t componentSize(int32_t componentType);
uint32_t typeComponents(const std::string& type);

} // namespace qv::gltf
