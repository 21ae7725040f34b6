#pragma once
// A list of 16-bit or 32-bit indices made into a device buffer the ground's draws read: its bytes
// padded with zeros to a whole number of 32-bit words, written through the upload ring and
// moved to the vertex-and-index read state.

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class D3D12Gpu;
struct D3D12Texture;

// False, with the device layer's words in error, when the buffer is not made or not
// written; count is the list's own number of indices.
[[nodiscard]] bool uploadIndexList(D3D12Gpu& gpu, std::string& error, D3D12Texture& buffer,
                                   const std::vector<uint16_t>& indices, uint32_t& count);
[[nodiscard]] bool uploadIndexList(D3D12Gpu& gpu, std::string& error, D3D12Texture& buffer,
                                   const std::vector<uint32_t>& indices, uint32_t& count);

} // namespace qv
