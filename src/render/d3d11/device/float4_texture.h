#pragma once

#include "platform/gfx/d3d11_device.h"

#include <array>
#include <vector>

namespace qv {

// Makes an immutable 4 x 1 texture of RGBA 32-bit float texels from 64 bytes (texel k from
// floats 4k .. 4k + 3) and puts its shader resource view in the slot, releasing the view the
// slot held. False when either creation fails; the slot then holds no view, or keeps its old
// one when the texture itself could not be made.
[[nodiscard]] bool makeFloat4Texture(plat::gfx::D3d11Device& device, const std::array<float, 16>& data,
                                     plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView>& view);

// Reads a texture of four 32-bit floats a texel back whole through a staging copy of its own
// description: width x height x 4 floats, rows packed. False for no texture, another texel
// size, or a copy that cannot be made or mapped.
[[nodiscard]] bool readBackFloat4Texture(plat::gfx::D3d11Device& device, plat::gfx::D3d11Context& context,
                                         plat::gfx::D3d11Texture2D* texture, std::vector<float>& floats);

} // namespace qv
