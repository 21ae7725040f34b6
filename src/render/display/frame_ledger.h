#pragma once

// Which rectangles of video memory hold which frame's picture and world: every frame opened
// is noted here, later writes that cover a held rectangle drop it, and a displayed rectangle
// is traced back to the frame it shows.

#include "render/display/frame_ledger_counts.h"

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
        int64_t covered = 0; // the areas of later writes that overlapped it, each counted
    };

    // The rectangles that currently hold a frame's picture (or world); never more than four,
    // never overlapping one another.
    struct Held {
        static constexpr size_t kLimit = 4;

        // Drops what the rectangle overlaps, and the oldest when four remain, then appends.
        void note(const LedgerRect& rect, uint64_t id);
        void dropOverlapping(const LedgerRect& rect);
        // The id of the newest entry that contains the rectangle; 0 when none.
        uint64_t idFor(const LedgerRect& rect) const;
        // The newest entry that contains the rectangle, or null.
        const HeldEntry* entryFor(const LedgerRect& rect) const;
        // Drops the entries a write has covered for half their area or more, and gives how
        // many went; their rectangles are appended to `removed` when given. Nothing with
        // skip set.
        size_t dropOverwritten(const LedgerRect& write, bool skip, std::vector<LedgerRect>* removed = nullptr);
        // Adds the write's overlap to the entry's covered area; true when that reaches half
        // the entry. An entry over the rectangle being drawn is never overwritten.
        bool overwritten(HeldEntry& entry, const LedgerRect& write) const;

        std::vector<HeldEntry> entries; // oldest first
        LedgerRect lastNoted;           // the rectangle of the frame being drawn
    };

    // An opened frame: its id, the rectangle it was drawn into and what it drew there.
    struct Frame {
        uint64_t id = 0;
        uint64_t hostFrame = 0; // the frame input's number
        LedgerRect rect;
        bool hasPicture = false;
        bool hasWorld = false;
        uint64_t copiedFrom = 0; // the picture it is a copy of; 0 when drawn
    };
    static constexpr size_t kFrameLimit = 8;

    // The frame a displayed rectangle shows: the newest held picture that contains it,
    // else the newest frame drawn into part of its rows whose picture still stands; 0
    // when none.
    uint64_t pictureFor(const LedgerRect& rect) const;
    // Records a copy of a whole held picture to a rectangle of its size that it does not
    // overlap, as a frame of its own that keeps the source's world; the new frame's id, or 0
    // when nothing was recorded.
    uint64_t copyWhole(const LedgerRect& from, const LedgerRect& to, uint64_t hostFrame);
    // A console write over the rectangle takes the held pictures and worlds it covers off
    // the lists and counts them; nothing for a write that is skipped.
    void noteWrite(const LedgerRect& rect, bool skip);
    // Opens the frame drawn into the rectangle: what it draws replaces what the lists held
    // there, and it gets an id when it draws a picture or a world.
    void open(const LedgerRect& rect, bool hasPicture, bool hasWorld, uint64_t hostFrame);
    // Video memory was replaced whole: nothing is held any more; frames and ids stay.
    void clear();

    Held pictures;
    Held worlds;
    std::vector<Frame> frames; // oldest first, at most eight
    LedgerRect newestRect;     // the rectangle of the newest opened frame
    uint64_t newest = 0;       // the last frame id given out
    uint64_t currentPicture = 0;
    uint64_t currentWorld = 0; // the current frame's world id; 0 when it holds none
    LedgerCounts counts;

private:
    void addFrame(const Frame& frame);
};

} // namespace qv
