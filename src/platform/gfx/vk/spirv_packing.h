#pragma once
// Structured buffers' records laid out as Direct3D packs them: glslang gives a record the
// offsets of Vulkan's buffer rules (a float3 starts on 16 bytes, and the record's stride is
// rounded up to its largest member's), where Direct3D puts each member straight after the
// one before it on 4 bytes. The rewrite changes only the offsets and strides the module
// declares, which the device reads with its scalar block layout.

#include <cstdint>
#include <string>
#include <vector>

namespace qv::plat::gfx {

// Every record of a runtime array in the module (a structured or byte-address buffer's)
// laid out as Direct3D packs it: its members' offsets, the strides of its arrays and
// matrices, and the array's own stride. False, with the reason, for words that do not hold
// whole instructions.
[[nodiscard]] bool packStructuredRecords(std::vector<uint32_t>& words, std::string& reason);

} // namespace qv::plat::gfx
