#pragma once
// The description of a plain buffer of a size, as every Direct3D 12 caller writes it.

#include "platform/gfx/d3d12_api.h"

#include <cstdint>

namespace qv::plat::gfx {

inline D3D12_RESOURCE_DESC1 bufferDesc(uint64_t bytes, D3D12_RESOURCE_FLAGS flags = D3D12_RESOURCE_FLAG_NONE)
{
    D3D12_RESOURCE_DESC1 d{};
    d.Dimension = D3D12_RESOURCE_DIMENSION_BUFFER;
    d.Width = bytes;
    d.Height = 1;
    d.DepthOrArraySize = 1;
    d.MipLevels = 1;
    d.SampleDesc.Count = 1;
    d.Layout = D3D12_TEXTURE_LAYOUT_ROW_MAJOR;
    d.Flags = flags;
    return d;
}

} // namespace qv::plat::gfx
