#include "render/d3d12/d3d12_frame_records.h"

#include <cstdio>

namespace qv {

void D3D12FrameRecords::keepView(uint64_t pictureKey, const ViewRecord& view)
{
    for (auto& entry : views_)
        if (entry.first == pictureKey) {
            entry.second = view;
            return;
        }
    views_.emplace_back(pictureKey, view);
    if (views_.size() > kKeptViews)
        views_.erase(views_.begin());
}

const D3D12FrameRecords::ViewRecord* D3D12FrameRecords::keptView(uint64_t pictureKey) const
{
    for (const auto& entry : views_)
        if (entry.first == pictureKey)
            return &entry.second;
    return nullptr;
}

void D3D12FrameRecords::noteOverWorld(const char* word, uint32_t index, uint32_t order, const LedgerRect& rect,
                                      const LedgerRect& world, bool radiance)
{
    char line[160];
    std::snprintf(line, sizeof line, "%s %u (order %u) at %d,%d..%d,%d, the world at %d,%d..%d,%d%s", word, index,
                  order, rect.x0, rect.y0, rect.x1, rect.y1, world.x0, world.y0, world.x1, world.y1,
                  radiance ? ", drawing it in radiance" : "");
    note_ = line;
    ++notes_;
}

} // namespace qv
