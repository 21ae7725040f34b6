#pragma once

// Which view the debug views of the scene's depth and motion show, the same for both
// Direct3D backends: the view kept under the world on display, and the Blit block that
// places the displayed rectangle in the plane that view was resolved into.

#include "render/display/inset_view.h"

#include <array>
#include <cstdint>

namespace qv {

class FrameLedger;
struct LedgerRect;

// The newest view kept under the world the display shows, when it names the frame's
// resolved plane (id 0) or a picture slot's (id 1 or 2); null otherwise.
const InsetView::Kept* keptViewOnDisplay(const FrameLedger& ledger, const InsetView& views, const LedgerRect& display);

// The displayed rectangle (x, y, width, height); or, when the picture drawn is a slot's
// own (fromSlot) and the view's mapping row (its eighth) has a positive scale, the
// mapping's origin and the plane's size over that scale.
std::array<float, 4> depthViewBlit(const InsetView::Kept& view, const LedgerRect& display, bool fromSlot,
                                   uint32_t planeWidth, uint32_t planeHeight);

} // namespace qv
