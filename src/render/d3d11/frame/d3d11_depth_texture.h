#pragma once
// The description both of the frame's depths (the mirror's depth plane and the picture's
// depth) start from.

#include "platform/gfx/d3d11_types.h"

#include <cstdint>

namespace qv {

// A depth texture of the size, typeless format and samples, bound as a depth target and for
// reading.
inline plat::gfx::D3d11Texture2DDesc depthTextureDesc(uint32_t width, uint32_t height, plat::gfx::Format format,
                                                      uint32_t samples)
{
    plat::gfx::D3d11Texture2DDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = format;
    desc.sampleCount = samples;
    desc.bindFlags = plat::gfx::kBindDepthStencil | plat::gfx::kBindShaderResource;
    return desc;
}

} // namespace qv
