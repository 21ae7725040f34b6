#include "render/d3d12/frame/d3d12_kept_views.h"

#include <algorithm>

namespace qv {

void KeptPictureViews::keep(uint64_t picture, const ViewRecord& view)
{
    const auto same = [picture](const Entry& e) { return e.picture == picture; };
    if (const auto found = std::find_if(entries_.begin(), entries_.end(), same); found != entries_.end()) {
        found->view = view;
        return;
    }
    entries_.push_back({picture, view});
    if (entries_.size() > kKept)
        entries_.erase(entries_.begin());
}

const KeptPictureViews::ViewRecord* KeptPictureViews::find(uint64_t picture) const
{
    for (const Entry& e : entries_)
        if (e.picture == picture)
            return &e.view;
    return nullptr;
}

} // namespace qv
