#include "render/display/frame_ledger.h"

#include <algorithm>

namespace qv {

namespace {

int64_t area(const LedgerRect& r)
{
    return int64_t(std::max(r.x1 - r.x0, 0)) * int64_t(std::max(r.y1 - r.y0, 0));
}

} // namespace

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
    entries.push_back({rect, id, 0});
}

void FrameLedger::Held::dropOverlapping(const LedgerRect& rect)
{
    std::erase_if(entries, [&rect](const HeldEntry& entry) { return entry.rect.overlaps(rect); });
}

const FrameLedger::HeldEntry* FrameLedger::Held::entryFor(const LedgerRect& rect) const
{
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
        if (entry->rect.contains(rect))
            return &*entry;
    return nullptr;
}

uint64_t FrameLedger::Held::idFor(const LedgerRect& rect) const
{
    const HeldEntry* entry = entryFor(rect);
    return entry ? entry->id : 0;
}

bool FrameLedger::Held::overwritten(HeldEntry& entry, const LedgerRect& write) const
{
    if (entry.rect.overlaps(lastNoted) || !entry.rect.overlaps(write))
        return false;
    const LedgerRect both{std::max(entry.rect.x0, write.x0), std::max(entry.rect.y0, write.y0),
                          std::min(entry.rect.x1, write.x1), std::min(entry.rect.y1, write.y1)};
    entry.covered += area(both);
    return double(entry.covered) >= 0.5 * double(area(entry.rect));
}

size_t FrameLedger::Held::dropOverwritten(const LedgerRect& write, bool skip, std::vector<LedgerRect>* removed)
{
    if (skip)
        return 0;
    const size_t before = entries.size();
    std::erase_if(entries, [&](HeldEntry& entry) {
        if (!overwritten(entry, write))
            return false;
        if (removed)
            removed->push_back(entry.rect);
        return true;
    });
    return before - entries.size();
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

void FrameLedger::addFrame(const Frame& frame)
{
    frames.push_back(frame);
    if (frames.size() > kFrameLimit)
        frames.erase(frames.begin());
    ++counts.opened;
}

void FrameLedger::noteWrite(const LedgerRect& rect, bool skip)
{
    counts.picturesReplaced += pictures.dropOverwritten(rect, skip);
    counts.worldsReplaced += worlds.dropOverwritten(rect, skip);
}

uint64_t FrameLedger::copyWhole(const LedgerRect& from, const LedgerRect& to, uint64_t hostFrame)
{
    if (from.x1 - from.x0 != to.x1 - to.x0 || from.y1 - from.y0 != to.y1 - to.y0 || from.overlaps(to))
        return 0;
    const HeldEntry* source = pictures.entryFor(from);
    const HeldEntry* target = pictures.entryFor(to);
    if (!source || !(source->rect == from) || !target || !(target->rect == to))
        return 0;
    const uint64_t sourcePicture = source->id;
    const HeldEntry* world = worlds.entryFor(from);
    const uint64_t sourceWorld = world && world->rect == from ? world->id : 0;

    const uint64_t id = ++newest;
    pictures.note(to, id);
    // The copy shows the same world, so it keeps the world's id.
    if (sourceWorld != 0)
        worlds.note(to, sourceWorld);
    else
        worlds.dropOverlapping(to);
    addFrame({id, hostFrame, to, true, false, sourcePicture});
    ++counts.copiedWhole;
    return id;
}

void FrameLedger::open(const LedgerRect& rect, bool hasPicture, bool hasWorld, uint64_t hostFrame)
{
    currentPicture = 0;
    currentWorld = 0;
    newestRect = rect;
    pictures.lastNoted = rect;
    worlds.lastNoted = rect;
    if (hasPicture)
        pictures.dropOverlapping(rect);
    if (hasWorld)
        worlds.dropOverlapping(rect);
    if (!hasPicture && !hasWorld)
        return;
    const uint64_t id = ++newest;
    if (hasPicture) {
        pictures.note(rect, id);
        currentPicture = id;
    }
    if (hasWorld) {
        worlds.note(rect, id);
        currentWorld = id;
    }
    addFrame({id, hostFrame, rect, hasPicture, hasWorld, 0});
}

void FrameLedger::clear()
{
    pictures.entries.clear();
    worlds.entries.clear();
    currentPicture = 0;
    currentWorld = 0;
    ++counts.clears;
}

} // namespace qv
