#pragma once

// The modern frame's pictures: two picture slots, the ledger of the rectangles of video
// memory that frames were drawn into, and the ties of a ledger key to a slot. When the
// title copies a rectangle of video memory that shows a modern picture, the picture moves
// with it (followCopy), so the copy shows the modern picture and not the console's.

#include "render/frame_ledger.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qv {

// Rectangles with keys, newest last.
struct RectKeyList {
    struct Record {
        LedgerRect rect;
        uint64_t key = 0;
        uint64_t extra = 0;
    };

    // The newest record whose rectangle holds the given one.
    const Record* findRecord(const LedgerRect& rect) const;
    std::optional<uint64_t> findKey(const LedgerRect& rect) const;

    std::vector<Record> records;
};

// A set of keyed rectangles of video memory.
struct RectSet {
    void add(const LedgerRect& rect, uint64_t key);
    // The key of the newest rectangle that holds the given one; 0 when none.
    uint64_t find(const LedgerRect& rect) const;
    // Removes the rectangle, splitting the stored ones it overlaps into what lies outside it.
    void subtract(const LedgerRect& rect);

    std::vector<RectKeyList::Record> rects; // oldest first
};

// The regions of video memory that modern pictures were drawn for, the keys that follow
// them when the title moves one, and what is kept under each key.
struct ModelPictureMap {
    using Pair = std::pair<uint64_t, uint64_t>;
    using Record = std::array<Pair, 11>;
    static constexpr size_t kHistory = 8;

    // A fresh key for a move between two known regions of one size that do not overlap,
    // which the destination region then carries; 0 for any other move.
    uint64_t find(const LedgerRect& source, const LedgerRect& destination, uint64_t frame);
    void set(uint64_t key, uint64_t value);
    void setRecord(uint64_t key, const Record& record);
    const Record* record(uint64_t key) const;
    // The value kept for the key, newest first.
    std::optional<uint64_t> value(uint64_t key) const;

    RectSet regions;
    std::vector<Pair> values;
    std::vector<std::pair<uint64_t, Record>> records;
    std::vector<Pair> history; // (moved key, frame), at most kHistory
    uint64_t nextKey = 1;
};

class FramePictures {
public:
    // What a picture slot holds: the rectangle it was drawn for, where the picture lies in
    // it and the frame it was drawn for.
    struct Picture {
        LedgerRect rect;
        float originX = 0, originY = 0;
        float sizes[2] = {};
        float scales[2] = {1, 1};
        int32_t pixels[2] = {};
        float spanStart = 0, spanEnd = 0;
        float offsetX = 0, offsetY = 0;
        uint64_t frame = 0;
    };

    // The backend's side of a move: whether it has work pending, and the copy of one
    // picture slot into the other.
    class Backend {
    public:
        virtual ~Backend() = default;
        virtual bool pendingWork() const = 0;
        [[nodiscard]] virtual bool copyPictureSlot(int source, int target, std::string& reason) = 0;
    };

    // The slot whose picture was drawn for exactly this rectangle, or -1.
    int findPicture(const LedgerRect& rect) const;
    // The other slot when no ledger frame holds it, else -1.
    int freeSlot(int slot) const;
    // Moves the picture drawn for the source rectangle to the destination, as the title's
    // copy moves the video memory. False when the copy is to be drawn as plain video memory:
    // a move it cannot follow, or a backend copy that failed (reason filled); either way
    // nothing of the frame pictures changes then.
    [[nodiscard]] bool followCopy(const LedgerRect& source, const LedgerRect& destination, uint64_t frame,
                                  Backend& backend, std::string& reason);

    static constexpr size_t kValueLimit = 8;

    std::array<Picture, 2> slots;
    RectKeyList ledger;
    ModelPictureMap pictureMap;                   // its values tie ledger keys to slots
    std::vector<ModelPictureMap::Pair> keyValues; // at most kValueLimit, oldest first
    RectSet pendingUploads;
    int32_t pendingIndex = -1;
    uint64_t moves = 0;
};

} // namespace qv
