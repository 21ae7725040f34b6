#pragma once
// The render targets the backend's planes, pictures and output are drawn into: a texture
// with its target view and, when asked, a view its programs read it through.

#include "platform/gfx/d3d11_device.h"

#include <cstdint>

namespace qv {

// A render target of the size, format and sample count, with its target view and, when
// `read` is given, its shader view; what the references held is released first. False when
// there is no device or it refuses one of them.
[[nodiscard]] bool makeTargetTexture(plat::gfx::D3d11Device* device, uint32_t width, uint32_t height,
                                     plat::gfx::Format format, plat::gfx::Ref<plat::gfx::D3d11Texture2D>& texture,
                                     plat::gfx::Ref<plat::gfx::D3d11RenderTargetView>& target,
                                     plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView>* read, uint32_t samples);

} // namespace qv
