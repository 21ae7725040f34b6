#pragma once
// The two kinds of swap chain both Direct3D backends make over their window: the paced one
// (PresentState::kPaced: three buffers and a frame-latency object, its presents allowed to
// tear where the factory allows it) and the blocking one (two buffers). Both are flip-model
// chains of B8G8R8A8 buffers as large as the window.

#include "platform/gfx/dxgi_types.h"

#include <cstdint>

namespace qv {

// "paced" or "blocking".
const char* chainKindName(int32_t kind);
// The flags the kind's chain is made and resized with.
uint32_t chainKindFlags(int32_t kind, bool tearing);
plat::gfx::DxgiSwapChainDesc chainKindDesc(int32_t kind, bool tearing);

} // namespace qv
