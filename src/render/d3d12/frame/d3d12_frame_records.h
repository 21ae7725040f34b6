#pragma once
// What a world frame keeps for the reports, the scan-out and the next frame: a ring of the
// latest 16 frames' records, the views of up to 8 pictures the frames drew in radiance, and
// the last note of a 2D record drawn over the world.

#include "render/display/frame_ledger.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct D3D12FrameRecord {
    uint64_t frame = 0;
    uint32_t batches = 0;
    bool hasWorld = false; // a world and a list that is not empty
    bool linear = false;   // the linear world is drawn
    bool modern = false;   // the modern world is drawn
    bool carried = false;  // the world goes through the upscaler
    LedgerRect world{};
    float accumulated = 0.0f;
    uint32_t presentsBefore = 0; // the presents made before the frame was drawn
    uint64_t submission = 0;
};

class D3D12FrameRecords {
public:
    static constexpr size_t kRing = 16;
    static constexpr size_t kKeptViews = 8;
    using ViewRecord = std::array<uint8_t, 560>;

    // The frame's record at slot frame counter mod 16; the slot after it is written next.
    void write(uint64_t frameCounter, const D3D12FrameRecord& record)
    {
        ring_[frameCounter % kRing] = record;
        next_ = (frameCounter + 1) % kRing;
    }
    const std::array<D3D12FrameRecord, kRing>& ring() const { return ring_; }
    size_t next() const { return next_; }

    // A picture drawn in radiance: its entry's view updated in place, or appended as the
    // newest with the oldest dropped past eight.
    void keepView(uint64_t pictureKey, const ViewRecord& view);
    const ViewRecord* keptView(uint64_t pictureKey) const;
    size_t keptViews() const { return views_.size(); }
    uint64_t oldestKey() const { return views_.empty() ? 0 : views_.front().first; }

    // "%s %u (order %u) at %d,%d..%d,%d, the world at %d,%d..%d,%d%s", cut at 159
    // characters, and counted.
    void noteOverWorld(const char* word, uint32_t index, uint32_t order, const LedgerRect& rect,
                       const LedgerRect& world, bool radiance);
    const std::string& overWorldNote() const { return note_; }
    uint64_t overWorldNotes() const { return notes_; }

private:
    std::array<D3D12FrameRecord, kRing> ring_{};
    size_t next_ = 0;
    std::vector<std::pair<uint64_t, ViewRecord>> views_;
    std::string note_;
    uint64_t notes_ = 0;
};

// One line a recorded frame, oldest first from the slot written next; empty slots are left out.
std::string frameRingReport(const D3D12FrameRecords& records);

} // namespace qv
