#pragma once
#include "platform/gfx/d3d11_device.h"
#include "platform/gfx/d3d11_objects.h"

#include <cstdint>

namespace qv {

// An immutable B8G8R8A8 texture of 0xAARRGGBB pixels (their bytes in memory are already
// blue, green, red, alpha), as the view the shaders read; null when the device refuses.
plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView> createBgraTexture(plat::gfx::D3d11Device& device,
                                                                     const uint32_t* pixels, int width, int height);

} // namespace qv
