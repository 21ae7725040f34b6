#pragma once

// Lists of 32-bit values as structured buffers of 16-byte records, as the ground's and the
// world's programs read them.

#include "platform/gfx/d3d11_device.h"
#include "platform/gfx/d3d11_objects.h"

#include <cstdint>
#include <vector>

namespace qv {

// The values as whole records of four: at least one, zeros past the end, a tail of fewer
// than four values behind the last whole record dropped.
std::vector<uint32_t> float4Records(const std::vector<uint32_t>& values);

// An immutable structured buffer of the rows' records with a view of every record. On a
// refusal false: a refused buffer leaves buffer null and view as it was; a refused view
// leaves the new buffer and a null view.
[[nodiscard]] bool makeStructuredFloat4Buffer(plat::gfx::D3d11Device& device, const std::vector<uint32_t>& rows,
                                              plat::gfx::Ref<plat::gfx::D3d11Buffer>& buffer,
                                              plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView>& view);

} // namespace qv
