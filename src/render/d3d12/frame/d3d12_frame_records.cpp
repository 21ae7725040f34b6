#include "render/d3d12/frame/d3d12_frame_records.h"

#include "base/format_text.h"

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

std::string frameRingReport(const D3D12FrameRecords& records)
{
    std::string text;
    for (size_t i = 0; i < D3D12FrameRecords::kRing; ++i) {
        const D3D12FrameRecord& r = records.ring()[(i + records.next()) % D3D12FrameRecords::kRing];
        if (r.frame == 0)
            continue;
        text += strprintf("  frame %llu: %u batches, world %s%s%s, %s, rectangle %d,%d..%d,%d, %u presents before, "
                          "submission %llu\n",
                          static_cast<unsigned long long>(r.frame), r.batches, r.hasWorld ? "drawn" : "not drawn",
                          r.linear ? " (linear)" : "", r.modern ? " (modern)" : "",
                          r.carried ? "the world in its own set" : "the picture's targets", r.world.x0, r.world.y0,
                          r.world.x1, r.world.y1, r.presentsBefore, static_cast<unsigned long long>(r.submission));
    }
    return text;
}

} // namespace qv
