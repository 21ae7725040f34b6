#pragma once
// Textures read back to the CPU for the renderer's reports and dumps: a rectangle as tight
// rows, one subresource (a level of a slice) as tight rows, a subresource written to a dump
// folder with its listing line. Each submits
// the open list and waits for the GPU: they serve reports and tools, never a frame.

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class D3D12Gpu;
struct D3D12Texture;

// The rectangle [left, right) × [top, bottom) of subresource 0, bytesPerPixel a pixel,
// into out as tight rows, top first. Empty on success, else "no readback buffer: " and the
// device's reason, or "the readback would not map", each with a line feed.
std::string readRect(D3D12Gpu& gpu, D3D12Texture& texture, uint32_t left, uint32_t top, uint32_t right, uint32_t bottom,
                     uint32_t bytesPerPixel, std::vector<uint8_t>& out);

// The rows of a rectangle's readback: width × bytes per pixel up to a multiple of 256.
uint32_t readbackPitch(uint32_t width, uint32_t bytesPerPixel);

// One subresource of a texture (every depth slice of a volume, one after another) as tight
// rows of width × bytesPerTexel bytes; `rows` counts the rows of all slices. False with
// "no readback buffer" or "would not map".
[[nodiscard]] bool readSubresource(D3D12Gpu& gpu, D3D12Texture& texture, uint32_t subresource, uint32_t bytesPerTexel,
                                   std::vector<uint8_t>& out, uint32_t& width, uint32_t& rows, std::string& failure);

// Bytes [offset, offset + size) of a buffer, read back; false with "no readback buffer" or
// "would not map".
[[nodiscard]] bool readBuffer(D3D12Gpu& gpu, D3D12Texture& buffer, uint64_t offset, uint64_t size,
                              std::vector<uint8_t>& out, std::string& failure);

// Level `level` of slice `slice` written to folder/label.bin, and its listing line (or
// "  label: no readback buffer\n" / "  label: would not map\n"); nothing for a texture
// without a resource.
std::string dumpSubresource(D3D12Gpu& gpu, const std::string& folder, D3D12Texture& texture, uint32_t level,
                            uint32_t slice, uint32_t bytesPerTexel, const std::string& label);
// The same, saying "  label: none\n" for a texture without a resource.
std::string dumpSubresourceOrNone(D3D12Gpu& gpu, const std::string& folder, D3D12Texture& texture, uint32_t level,
                                  uint32_t slice, uint32_t bytesPerTexel, const std::string& label);

} // namespace qv
