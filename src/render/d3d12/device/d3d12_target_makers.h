#pragma once
// Makers of the render targets the frame's passes share, each with a shader view: a
// half-float target, a target of a given format and clear colour, and a pair of an RGBA8
// target and its multisampled twin. Each answers whether the device made it; the device's
// reason is dropped, as the passes that ask go without.

#include "platform/gfx/d3d12_api.h"

#include <cstdint>
#include <string>

namespace qv {

class D3D12Gpu;
struct D3D12Texture;

// R16G16B16A16_FLOAT, each side at least 1, cleared to 0, 0, 0, 0.
[[nodiscard]] bool makeHalfFloatTarget(D3D12Gpu& gpu, uint32_t width, uint32_t height, D3D12Texture& texture);
// The device's reason goes to error when given.
[[nodiscard]] bool makeTargetOfFormat(D3D12Gpu& gpu, uint32_t width, uint32_t height, D3D12Texture& texture,
                                      DXGI_FORMAT format, const float clearColour[4], std::string* error = nullptr);
// An RGBA8 target with that many samples and a shader view, which reads its samples one by one
// when there are more than one.
[[nodiscard]] bool makeSampledTarget(D3D12Gpu& gpu, uint32_t width, uint32_t height, uint32_t samples,
                                     D3D12Texture& texture);

} // namespace qv
