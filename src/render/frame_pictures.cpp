#include "render/frame_pictures.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

int32_t widthOf(const LedgerRect& r)
{
    return r.x1 - r.x0;
}

int32_t heightOf(const LedgerRect& r)
{
    return r.y1 - r.y0;
}

template <class List, class Key>
auto newestWithKey(List& list, const Key& key) -> decltype(&*list.rbegin())
{
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->first == key)
            return &*it;
    return nullptr;
}

} // namespace

const RectKeyList::Record* RectKeyList::findRecord(const LedgerRect& rect) const
{
    for (auto it = records.rbegin(); it != records.rend(); ++it)
        if (it->rect.contains(rect))
            return &*it;
    return nullptr;
}

std::optional<uint64_t> RectKeyList::findKey(const LedgerRect& rect) const
{
    const Record* record = findRecord(rect);
    return record ? std::optional<uint64_t>(record->key) : std::nullopt;
}

void RectSet::add(const LedgerRect& rect, uint64_t key)
{
    rects.push_back({rect, key, 0});
}

uint64_t RectSet::find(const LedgerRect& rect) const
{
    for (auto it = rects.rbegin(); it != rects.rend(); ++it)
        if (it->rect.contains(rect))
            return it->key;
    return 0;
}

void RectSet::subtract(const LedgerRect& cut)
{
    std::vector<RectKeyList::Record> kept;
    for (const RectKeyList::Record& r : rects) {
        if (!r.rect.overlaps(cut)) {
            kept.push_back(r);
            continue;
        }
        // The bands above and below the cut, then the parts left and right of it.
        const LedgerRect& a = r.rect;
        const int32_t top = std::max(a.y0, cut.y0), bottom = std::min(a.y1, cut.y1);
        const LedgerRect pieces[] = {{a.x0, a.y0, a.x1, top},
                                     {a.x0, bottom, a.x1, a.y1},
                                     {a.x0, top, std::max(a.x0, cut.x0), bottom},
                                     {std::min(a.x1, cut.x1), top, a.x1, bottom}};
        for (const LedgerRect& piece : pieces)
            if (piece.x1 > piece.x0 && piece.y1 > piece.y0)
                kept.push_back({piece, r.key, r.extra});
    }
    rects = std::move(kept);
}

uint64_t ModelPictureMap::find(const LedgerRect& source, const LedgerRect& destination, uint64_t frame)
{
    if (widthOf(source) != widthOf(destination) || heightOf(source) != heightOf(destination) ||
        source.overlaps(destination))
        return 0;
    RectKeyList::Record* from = nullptr;
    RectKeyList::Record* to = nullptr;
    for (RectKeyList::Record& r : regions.rects) {
        if (r.rect == source)
            from = &r;
        if (r.rect == destination)
            to = &r;
    }
    if (!from || !to)
        return 0;
    history.push_back({from->key, frame});
    if (history.size() > kHistory)
        history.erase(history.begin());
    to->key = nextKey++;
    return to->key;
}

void ModelPictureMap::set(uint64_t key, uint64_t value)
{
    if (Pair* pair = newestWithKey(values, key))
        pair->second = value;
    else
        values.push_back({key, value});
}

void ModelPictureMap::setRecord(uint64_t key, const Record& record)
{
    if (auto* entry = newestWithKey(records, key))
        entry->second = record;
    else
        records.push_back({key, record});
}

const ModelPictureMap::Record* ModelPictureMap::record(uint64_t key) const
{
    const auto* entry = newestWithKey(records, key);
    return entry ? &entry->second : nullptr;
}

std::optional<uint64_t> ModelPictureMap::value(uint64_t key) const
{
    const Pair* pair = newestWithKey(values, key);
    return pair ? std::optional<uint64_t>(pair->second) : std::nullopt;
}

int FramePictures::findPicture(const LedgerRect& rect) const
{
    const std::optional<uint64_t> key = ledger.findKey(rect);
    if (!key || *key == 0)
        return -1;
    const std::optional<uint64_t> slot = pictureMap.value(*key);
    if (!slot || *slot > 1 || !(slots[*slot].rect == rect))
        return -1;
    return int(*slot);
}

int FramePictures::freeSlot(int slot) const
{
    const int other = slot == 0 ? 1 : 0;
    for (const RectKeyList::Record& frame : ledger.records)
        if (const std::optional<uint64_t> held = pictureMap.value(frame.key); held && *held == uint64_t(other))
            return -1;
    return other;
}

bool FramePictures::followCopy(const LedgerRect& source, const LedgerRect& destination, uint64_t frame,
                               Backend& backend, std::string& reason)
{
    if (backend.pendingWork() || pendingIndex >= 0)
        return false;
    const int slot = findPicture(source);
    if (slot < 0)
        return false;
    const int target = freeSlot(slot);
    if (target < 0)
        return false;
    // What the move changes is kept, so that a copy the backend fails leaves it all as it was.
    const ModelPictureMap mapBefore = pictureMap;
    const uint64_t old = pictureMap.regions.find(source);
    const uint64_t made = pictureMap.find(source, destination, frame);
    if (made == 0) {
        pictureMap = mapBefore;
        return false;
    }
    if (old != 0)
        if (const ModelPictureMap::Record* record = pictureMap.record(old))
            pictureMap.setRecord(made, *record);

    if (!backend.copyPictureSlot(slot, target, reason)) {
        pictureMap = mapBefore;
        return false;
    }

    uint64_t carried = old;
    if (const ModelPictureMap::Pair* pair = newestWithKey(keyValues, old))
        carried = pair->second;
    if (ModelPictureMap::Pair* pair = newestWithKey(keyValues, made))
        pair->second = carried;
    else {
        keyValues.push_back({made, carried});
        if (keyValues.size() > kValueLimit)
            keyValues.erase(keyValues.begin());
    }
    pendingUploads.subtract(destination);

    Picture moved = slots[size_t(slot)];
    const int32_t dx = destination.x0 - source.x0, dy = destination.y0 - source.y0;
    moved.rect = destination;
    const bool whole = std::lround(moved.sizes[0] * moved.scales[0]) == moved.pixels[0] &&
                       std::lround(moved.sizes[1] * moved.scales[1]) == moved.pixels[1];
    if (moved.offsetX == 0 && moved.offsetY == 0 && whole) {
        moved.originX += float(dx);
        moved.originY += float(dy);
    } else {
        moved.offsetX += float(dx) * moved.scales[0];
        moved.offsetY += float(dy) * moved.scales[1];
    }
    if (moved.spanEnd > moved.spanStart) {
        moved.spanStart += float(dx);
        moved.spanEnd += float(dx);
    }
    moved.frame = frame;
    slots[size_t(target)] = moved;
    ledger.records.push_back({destination, made, 0});
    pictureMap.set(made, uint64_t(target));
    ++moves;
    return true;
}

} // namespace qv
