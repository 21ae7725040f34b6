#pragma once

// The pacer's log of presents: it presents through the renderer, reads the renderer's
// statistics back, hands each present on to the performance record, says how long the
// present before stayed on screen and reports a present that took far longer than usual.

#include "app/pacing/frame_clock.h"
#include "app/pacing/pace_record.h"
#include "render/present_types.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace qv {

class IRenderer;

// What the statistics said of the present before the last one the display took: whether it
// was the very one before (consecutive), the sync interval it asked (0 when unknown), the
// refreshes it stayed, whether it was a world picture and the ms from its present to the
// refresh it was shown at (-1 when unknown).
struct PresentSync {
    bool consecutive = false;
    int32_t asked = 0;
    int32_t refreshes = 0;
    bool world = false;
    double latencyMs = -1.0;
};

class PresentLog {
public:
    FrameClock::Source* clock = nullptr; // none: the steady clock
    PaceRecord* record = nullptr;
    // Describes the last posing of the world; may be empty.
    std::function<void(std::string&)> posingReport;
    PresentStats lastStats; // the statistics last seen
    // The performance record's counts from the display's own count of presents.
    uint64_t seenShown = 0;  // consecutive presents whose refreshes were counted
    uint64_t heldLonger = 0; // presents held longer than their sync interval asked
    double meanPresentMs = 0.0;

    // Presents with the ask and reads the statistics back; the line, with what the
    // statistics and the clock add, goes to the record.
    PresentStats writePresent(IRenderer& renderer, const PresentAsk& ask, const PresentLine& line);
    // Fresh statistics between presents; what they say of the present before.
    PresentSync writeSync(const PresentStats& stats);
    // Reports a present that took far longer than presents usually take.
    void slowPresent(const PresentStats& stats, uint64_t frame, double presentMs, double posingMs, double timeMs);

private:
    struct Sent {
        uint64_t presentCount = 0;
        int32_t interval = 0;
        bool world = false;
        double ms = 0.0;
    };
    std::array<Sent, 64> ring_{}; // by present count mod 64
    uint64_t lastPresentCount_ = 0;
    uint64_t lastRefreshCount_ = 0;
    double lastSyncMs_ = 0.0;

    double nowMs() const;
};

} // namespace qv
