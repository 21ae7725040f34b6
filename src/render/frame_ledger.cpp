#include "render/frame_ledger.h"

#include <algorithm>

namespace qv {

bool LedgerRect::contains(const LedgerRect& other) const
{
    return x0 <= other.x0 && y0 <= other.y0 && x1 >= other.x1 && y1 >= other.y1;
}

bool LedgerRect::overlaps(const LedgerRect& other) const
{
    return x0 < other.x1 && other.x0 < x1 && y0 < other.y1 && other.y0 < y1;
}

void FrameLedger::Held::note(const LedgerRect& rect, uint64_t id)
{
    dropOverlapping(rect);
    if (entries.size() == kLimit)
        entries.erase(entries.begin());
    entries.push_back({rect, id});
}

void FrameLedger::Held::dropOverlapping(const LedgerRect& rect)
{
    std::erase_if(entries, [&rect](const HeldEntry& entry) { return entry.rect.overlaps(rect); });
}

uint64_t FrameLedger::Held::idFor(const LedgerRect& rect) const
{
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
        if (entry->rect.contains(rect))
            return entry->id;
    return 0;
}

uint64_t FrameLedger::pictureFor(const LedgerRect& rect) const
{
    if (const uint64_t id = pictures.idFor(rect))
        return id;
    for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame) {
        const LedgerRect& held = frame->rect;
        const bool withinRows = held.x0 == rect.x0 && held.x1 == rect.x1 && held.y0 >= rect.y0 && held.y1 <= rect.y1 &&
                                held.y1 > held.y0;
        if (frame->hasPicture && withinRows && pictures.idFor(held) == frame->id)
            return frame->id;
    }
    return 0;
}

} // namespace qv
