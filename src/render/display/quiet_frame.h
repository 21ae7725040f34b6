#pragma once

// Whether a built console frame draws nothing into the area on display: such a frame is
// presented first and drawn after its present.

#include "render/display/frame_ledger.h"

namespace qv {

class Gpu;

// `display` is the displayed rectangle of video memory, `world` the rectangle the built
// frame draws its world into.
bool isQuietFrame(const Gpu* gpu, const LedgerRect& display, const LedgerRect& world);

} // namespace qv
