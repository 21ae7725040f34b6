#pragma once

// The depth formats the backend's depths are made in, tried in this order: the float depth,
// then the 24-bit one. Each gives the texture's typeless format, its depth view's and its
// read view's.

#include "platform/gfx/format.h"

namespace qv {

struct DepthFormats {
    plat::gfx::Format texture;
    plat::gfx::Format depth;
    plat::gfx::Format read;
};

inline constexpr DepthFormats kDepthRows[2] = {
    {DXGI_FORMAT_R32G8X24_TYPELESS, DXGI_FORMAT_D32_FLOAT_S8X24_UINT, DXGI_FORMAT_R32_FLOAT_X8X24_TYPELESS},
    {DXGI_FORMAT_R24G8_TYPELESS, DXGI_FORMAT_D24_UNORM_S8_UINT, DXGI_FORMAT_R24_UNORM_X8_TYPELESS},
};

} // namespace qv
