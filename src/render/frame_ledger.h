#pragma once

// Which rectangles of video memory hold which frame's picture: every frame opened with a
// picture is noted here, and a displayed rectangle is traced back to the frame it shows.

#include "render/frame_ledger_counts.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv {

// A rectangle of video memory in console pixels, x1 and y1 exclusive.
struct LedgerRect {
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;

    bool contains(const LedgerRect& other) const;
    // Rectangles that only touch along an edge do not overlap.
    bool overlaps(const LedgerRect& other) const;
    bool operator==(const LedgerRect&) const = default;
};

class FrameLedger {
public:
    struct HeldEntry {
        LedgerRect rect;
        uint64_t id = 0;
    };

    // The rectangles that currently hold a frame's picture; never more than four, never
    // overlapping one another.
    struct Held {
        static constexpr size_t kLimit = 4;

        // Drops what the rectangle overlaps, and the oldest when four remain, then appends.
        void note(const LedgerRect& rect, uint64_t id);
        void dropOverlapping(const LedgerRect& rect);
        // The id of the newest entry that contains the rectangle; 0 when none.
        uint64_t idFor(const LedgerRect& rect) const;

        std::vector<HeldEntry> entries; // oldest first
    };

    // An opened frame: its id, the rectangle it was drawn into and whether it drew a
    // picture there.
    struct Frame {
        uint64_t id = 0;
        LedgerRect rect;
        bool hasPicture = false;
        uint64_t hostFrame = 0; // the frame input's number
        bool hasWorld = false;
        uint64_t copiedFrom = 0; // the picture it is a copy of; 0 when drawn
    };

    // The frame a displayed rectangle shows: the newest held picture that contains it,
    // else the newest frame drawn into part of its rows whose picture still stands; 0
    // when none.
    uint64_t pictureFor(const LedgerRect& rect) const;

    Held pictures;
    Held worlds;
    std::vector<Frame> frames; // oldest first, at most eight
    uint64_t newest = 0;       // the last frame id given out
    uint64_t currentWorld = 0; // the current frame's world id; 0 when it holds none
    LedgerCounts counts;
};

} // namespace qv
