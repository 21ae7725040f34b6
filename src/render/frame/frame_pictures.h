#pragma once

// The modern frame's two picture slots: the backend's targets for pictures of the frame's
// own. Which frame each slot holds is tied to the frame ledger's ids, so a displayed
// rectangle finds its slot; the older picture is evicted when a third one is needed.

#include "render/display/display_plan.h"
#include "render/frame/frame_picture_counts.h"
#include "render/frame/picture_plan.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace qv {

class FrameLedger;

// What a picture slot holds: the rectangle its picture was drawn for, the map it was drawn
// under and the host frame that drew it.
struct PictureSlot {
    LedgerRect rect;
    DisplayMap map;
    uint64_t stamp = 0;
};

class FramePictures {
public:
    static constexpr size_t kPairLimit = 8;

    explicit FramePictures(const FrameLedger* ledgerOf = nullptr) : ledger(ledgerOf) {}

    // The slot whose picture was drawn for exactly this rectangle, or -1.
    int findPicture(const LedgerRect& rect) const;
    // The slot a display rectangle shows: the exact picture, else the newer slot drawn for
    // part of its rows; -1 when none.
    int classifyRect(const LedgerRect& rect) const;
    // A slot other than `keep` (-1: none kept) that holds no current picture, else the
    // older one, evicted.
    int freeSlot(int keep);
    // Ties a frame id to a slot; id 0 ties nothing.
    void setSlot(uint64_t id, int32_t slot);
    // The frame's picture: continuing a held one, or a new one of the request's size with
    // its map; the ask is granted or refused with its reason on the way.
    PicturePlan planPicture(const PictureRequest& request, PictureAsk& ask) const;
    // What the display shows at a refresh, and where.
    DisplayPlan planDisplay(const DisplayRequest& request);

    std::array<PictureSlot, 2> slots;
    const FrameLedger* ledger;
    std::vector<std::pair<uint64_t, int32_t>> slotOf;  // (frame id, slot), oldest first
    std::vector<std::pair<uint64_t, uint8_t>> evicted; // (frame id, flag), oldest first
    int32_t current = -1;                              // the slot the frame being drawn uses
    FramePictureCounts counts;

private:
    // The slot the ledger's newest picture over the rectangle is tied to, or -1.
    int tiedSlot(const LedgerRect& rect) const;
};

} // namespace qv
