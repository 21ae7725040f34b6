#pragma once
// The two kinds of swap chain both Direct3D backends make over their window: the paced one
// (PresentState::kPaced: three buffers and a frame-latency object, its presents allowed to
// tear where the factory allows it) and the blocking one (two buffers). Both are flip-model
// chains of B8G8R8A8 buffers as large as the window. The settings change the kind asked
// for, and the backend makes its chain again of that kind.

#include "platform/gfx/dxgi_types.h"

#include <cstdint>
#include <functional>

namespace qv {

// "paced" or "blocking".
const char* chainKindName(int32_t kind);
// The flags the kind's chain is made and resized with.
uint32_t chainKindFlags(int32_t kind, bool tearing);
plat::gfx::DxgiSwapChainDesc chainKindDesc(int32_t kind, bool tearing);

class PresentState;

// Makes the chain again, the one before gone, of the kind asked, counted in the state's
// remakes; when it cannot, of the kind the state had, and the kind asked goes back to that.
// `make` makes a chain of a kind (`fallback` for the second try); what cannot be made is
// logged under the tag.
void remakeChainOfKind(const char* tag, PresentState& state, int32_t& asked,
                       const std::function<bool(int32_t kind, bool fallback)>& make);

} // namespace qv
