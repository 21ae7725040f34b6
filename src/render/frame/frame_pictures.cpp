#include "render/frame/frame_pictures.h"

#include "render/display/frame_ledger.h"

#include <algorithm>

namespace qv {

namespace {

bool isSlot(int32_t slot)
{
    return slot == 0 || slot == 1;
}

} // namespace

void PictureAsk::refuse(const std::string& why)
{
    granted = false;
    reason = why;
    // A continued picture leaves the ask as an earlier frame granted it, uncounted this frame.
    if (grantedFrames > 0)
        --grantedFrames;
    ++refusals;
}

int FramePictures::tiedSlot(const LedgerRect& rect) const
{
    if (!ledger)
        return -1;
    const FrameLedger::HeldEntry* entry = ledger->pictures.entryFor(rect);
    if (!entry || entry->id == 0)
        return -1;
    for (auto pair = slotOf.rbegin(); pair != slotOf.rend(); ++pair)
        if (pair->first == entry->id)
            return isSlot(pair->second) ? pair->second : -1;
    return -1;
}

int FramePictures::findPicture(const LedgerRect& rect) const
{
    const int slot = tiedSlot(rect);
    return slot >= 0 && slots[size_t(slot)].rect == rect ? slot : -1;
}

int FramePictures::classifyRect(const LedgerRect& rect) const
{
    if (const int slot = findPicture(rect); slot >= 0)
        return slot;
    // A slot drawn for part of the displayed rows, whose picture still stands.
    const auto qualifies = [&](int k) {
        const LedgerRect& held = slots[size_t(k)].rect;
        return held.x0 == rect.x0 && held.x1 == rect.x1 && held.y0 >= rect.y0 && held.y1 <= rect.y1 &&
               held.y1 > held.y0 && findPicture(held) == k;
    };
    const bool first = qualifies(0), second = qualifies(1);
    if (first && second)
        return slots[1].stamp > slots[0].stamp ? 1 : 0;
    return first ? 0 : second ? 1 : -1;
}

int FramePictures::freeSlot(int keep)
{
    for (int i = 0; i < 2; ++i)
        if (i != keep && findPicture(slots[size_t(i)].rect) != i)
            return i;
    const int victim = keep == 0 ? 1 : keep == 1 ? 0 : slots[1].stamp < slots[0].stamp ? 1 : 0;
    for (const auto& [id, slot] : slotOf) {
        if (slot != victim || id == 0)
            continue;
        const auto known = std::find_if(evicted.begin(), evicted.end(),
                                        [id = id](const auto& e) { return e.first == id; });
        if (known != evicted.end()) {
            known->second = 1;
            continue;
        }
        evicted.push_back({id, 1});
        if (evicted.size() > kPairLimit)
            evicted.erase(evicted.begin());
    }
    std::erase_if(slotOf, [victim](const auto& pair) { return pair.second == victim; });
    ++counts.evicted;
    return victim;
}

void FramePictures::setSlot(uint64_t id, int32_t slot)
{
    if (id == 0)
        return;
    const auto pair = std::find_if(slotOf.begin(), slotOf.end(), [id](const auto& p) { return p.first == id; });
    if (pair != slotOf.end()) {
        pair->second = slot;
        return;
    }
    slotOf.push_back({id, slot});
    if (slotOf.size() > kPairLimit)
        slotOf.erase(slotOf.begin());
}

PicturePlan FramePictures::planPicture(const PictureRequest& request, PictureAsk& ask) const
{
    PicturePlan plan;
    if (request.continues) {
        if (const int slot = findPicture(request.rect); slot >= 0) {
            const DisplayMap& map = slots[size_t(slot)].map;
            plan.slot = slot;
            plan.continues = true;
            plan.hasPicture = true;
            plan.granted = map.spanRight > map.spanLeft;
            plan.map = map;
            plan.width = map.targetWidth;
            plan.height = map.targetHeight;
            return plan;
        }
    }

    plan.advancedLinear = request.advancedLinear;
    const bool wanted = request.advancedLinear || request.modern;
    ask.granted = ask.asked && request.ask && wanted;
    if (!ask.asked)
        ask.reason = "the host does not ask";
    else if (!request.ask)
        ask.reason = "the frame draws no picture of its own";
    else if (wanted) {
        ask.reason.clear();
        ++ask.grantedFrames;
    } else
        ask.reason = "neither the advanced world in linear light nor the modern world over the stage's tiles or on a "
                     "stage with no ground";
    if (ask.asked && !ask.granted && request.ask)
        ++ask.refusals;

    const LedgerRect& r = request.rect;
    if (ask.granted) {
        plan.granted = true;
        plan.width = request.width;
        plan.height = request.height;
    } else if (request.ask && wanted) {
        plan.width = uint32_t(std::max(r.x1 - r.x0, 0)) * request.scale;
        plan.height = uint32_t(std::max(r.y1 - r.y0, 0)) * request.scale;
    }

    const int32_t w = r.x1 - r.x0, h = r.y1 - r.y0;
    if (plan.width > 0 && plan.height > 0 && w > 0 && h > 0) {
        plan.hasPicture = true;
        const float factor = plan.granted ? ask.widthFactor : 1.0f;
        DisplayMap& map = plan.map;
        if (factor > 1.0001f) {
            // A widened picture: centred on the display, its columns the span.
            const float wide = std::max(factor, 1.0f) * float(w);
            const float high = float(h);
            map.originX = float(r.x0) + 0.5f * float(w) - 0.5f * wide;
            map.originY = float(r.y0);
            map.width = wide;
            map.height = high;
            map.scaleX = float(plan.width) / wide;
            map.scaleY = float(plan.height) / high;
            map.targetWidth = plan.width;
            map.targetHeight = plan.height;
            map.spanLeft = float(r.x0);
            map.spanRight = float(r.x1);
        } else {
            const uint32_t k = request.scale;
            map.scaleX = map.scaleY = float(k);
            map.targetWidth = uint32_t(w) * k;
            map.targetHeight = uint32_t(h) * k;
            map.offsetX = float(r.x0) * float(k);
            map.offsetY = float(r.y0) * float(k);
        }
        return plan;
    }
    if (plan.granted && ask.granted)
        ask.refuse("no picture to draw it into");
    plan.granted = false;
    plan.width = plan.height = 0;
    return plan;
}

DisplayPlan FramePictures::planDisplay(const DisplayRequest& request)
{
    ShownSlot shown;
    shown.slot = classifyRect(request.display);
    if (shown.slot < 0 && ledger) {
        // The display shows a picture already evicted: it is shown from video memory.
        const uint64_t id = ledger->pictureFor(request.display);
        if (std::any_of(evicted.begin(), evicted.end(), [id](const auto& e) { return e.first == id; }))
            ++counts.evictedPresents;
    }
    if (shown.slot >= 0) {
        shown.rect = slots[size_t(shown.slot)].rect;
        shown.sourceWidth = slots[size_t(shown.slot)].map.sourceWidth();
    }
    return placeDisplay(request, shown);
}

} // namespace qv
