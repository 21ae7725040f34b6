#include "render/display/inset_view.h"

#include "render/display/frame_ledger.h"

#include <algorithm>

namespace qv {

void InsetView::set(const ViewRows& rows, const char* label, uint32_t id)
{
    rows_ = rows;
    rows_[6][2] = 1.0f; // marks rows that were set

    // A view id names one view at a time, whatever world it was kept under.
    if (id != 0)
        std::erase_if(kept_, [id](const Kept& kept) { return kept.id == id; });

    const uint64_t world = ledger_ != nullptr ? ledger_->currentWorld : 0;
    if (world != 0) {
        const auto same = std::find_if(kept_.begin(), kept_.end(),
                                       [world](const Kept& kept) { return kept.world == world; });
        if (same != kept_.end()) {
            same->rows = rows_;
            same->id = id;
        } else {
            kept_.push_back({world, rows_, id});
            if (kept_.size() > kKeptLimit)
                kept_.erase(kept_.begin());
        }
    }

    label_ = label != nullptr ? label : "";
    ++viewsSet_;
    lastId_ = id;
    if (id != 0)
        ++viewsWithId_;
}

} // namespace qv
