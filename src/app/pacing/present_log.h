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
    // The clock the log reads (none: the steady clock).
    void useClock(FrameClock::Source* source);
    // The record the log writes into (or none), and what describes the world's last posing
    // for the report of a slow present (or nothing).
    void attach(PaceRecord* record, std::function<void(std::string&)> posingReport);

    // The performance record's counts from the display's own count of presents: consecutive
    // presents whose refreshes were counted, and presents held longer than their sync
    // interval asked.
    uint64_t seenShown() const { return seenShown_; }
    uint64_t heldLonger() const { return heldLonger_; }
    // The mean time a present takes, ms; 0 before the first.
    double meanPresentMs() const { return meanPresentMs_; }
    // Whether a slow present's report asks the world how it posed.
    bool asksPosing() const { return bool(posingReport_); }

    // Presents with the ask and reads the statistics back; the line, with what the
    // statistics and the clock add, goes to the record.
    PresentStats writePresent(IRenderer& renderer, const PresentAsk& ask, const PresentLine& line);
    // Fresh statistics between presents; what they say of the present before.
    PresentSync writeSync(const PresentStats& stats);
    // Reports a present that took far longer than presents usually take.
    void slowPresent(const PresentStats& stats, uint64_t frame, double presentMs, double posingMs, double timeMs);

private:
    FrameClock::Source* clock_ = nullptr;
    PaceRecord* record_ = nullptr;
    std::function<void(std::string&)> posingReport_;
    PresentStats lastStats_; // the statistics last seen
    uint64_t seenShown_ = 0;
    uint64_t heldLonger_ = 0;
    double meanPresentMs_ = 0.0;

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
