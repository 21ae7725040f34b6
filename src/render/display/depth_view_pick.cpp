#include "render/display/depth_view_pick.h"

#include "render/display/frame_ledger.h"

#include <algorithm>

namespace qv {

const InsetView::Kept* keptViewOnDisplay(const FrameLedger& ledger, const InsetView& views, const LedgerRect& display)
{
    const uint64_t world = ledger.worlds.idFor(display);
    if (world == 0)
        return nullptr;
    const std::vector<InsetView::Kept>& kept = views.kept();
    const auto view = std::find_if(kept.rbegin(), kept.rend(),
                                   [world](const InsetView::Kept& k) { return k.world == world; });
    return view == kept.rend() || view->id > 2 ? nullptr : &*view;
}

std::array<float, 4> depthViewBlit(const InsetView::Kept& view, const LedgerRect& display, bool fromSlot,
                                   uint32_t planeWidth, uint32_t planeHeight)
{
    const std::array<float, 4>& mapping = view.rows[7];
    if (fromSlot && view.id != 0 && mapping[2] > 0.0f && mapping[3] > 0.0f)
        return {mapping[0], mapping[1], float(planeWidth) / mapping[2], float(planeHeight) / mapping[3]};
    return {float(display.x0), float(display.y0), float(display.x1 - display.x0), float(display.y1 - display.y0)};
}

} // namespace qv
