#pragma once

// The sound account: what the sound output did, a second at a time and since the start
// (frames made, vblanks, the depth, dry spells, frames discarded, hand-overs failed, trims,
// the rate, the delay after the card and how far the sound is heard behind the game), and
// the events of the run. The main thread and one sound thread write it; every operation
// takes its lock, which is always the innermost lock of the sound output.

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace qv {

// One closed second, as the reports show it.
struct SoundSecond {
    double startMs = -1.0;
    double endMs = -1.0;
    uint64_t framesMade = 0;
    int32_t vblanks = 0;
    int32_t paced = 0;
    double depthLeast = -1.0;
    double depthMedian = -1.0;
    double depthMost = -1.0;
    int32_t drySpells = 0;
    double dryMs = 0.0;
    uint64_t discarded = 0;
    uint64_t failed = 0;
    uint64_t trims = 0;
    double ratePpm = 0.0;
    double delayMs = -1.0;
    double heardMs = -1.0;
};

struct SoundTotals {
    uint64_t framesMade = 0;
    uint64_t discarded = 0;
    uint64_t failed = 0;
    uint64_t trims = 0;
    uint64_t drySpells = 0;
    double dryMs = 0.0;
    double longestDryMs = 0.0;
};

class SoundAccount {
public:
    static constexpr size_t lastEventCount = 8;

    // Once a video frame, the frames the sound unit made.
    void addMade(uint64_t frames);
    void noteFrame(bool paced);
    // The dry-spell tracker of a card without a device clock: its level after a write.
    void noteLevel(double nowMs, double levelFrames, bool everWritten);
    // A pass of a card with a device clock that played less than a period: the card ran dry
    // from `playedFrames` into the pass until a period after it.
    void noteGap(double nowMs, double playedFrames, double periodFrames);
    void noteDepth(double nowMs, double depthFrames);
    void noteHeard(double ms);
    void noteDiscarded(uint64_t frames);
    void noteFailed();
    // What a pass of the managed buffer changed: trims, frames trimmed and hand-overs refused,
    // and the rate correction now.
    void notePass(uint64_t trims, uint64_t framesTrimmed, uint64_t refused, double correction);
    void setDelay(double ms);
    void logEvent(const std::string& text);
    // Closes the current second when a second has passed since it started; the snapshot and,
    // when asked for, the events not yet handed over.
    [[nodiscard]] bool closeSecond(double nowMs, SoundSecond& snapshot, std::vector<std::string>* events);

    // Copies for the reports, each read at once.
    bool lastSecond(SoundSecond& out) const;
    SoundTotals totals() const;
    std::vector<std::string> lastEvents() const;
    uint64_t discardedSinceStart() const;
    // The current second's samples, for the tests of their takers.
    std::vector<double> depthSamples() const;
    std::vector<double> heardSamples() const;

private:
    mutable std::mutex lock;
    // The current second.
    SoundSecond current;
    std::vector<double> depths;
    std::vector<double> heard;
    // The last closed second.
    SoundSecond last;
    bool lastExists = false;
    uint64_t closedSeconds = 0;
    SoundTotals total;
    // Dry spells.
    bool inSpell = false;
    double spellStart = 0.0;
    bool previousSeen = false;
    double previousMs = 0.0;
    double previousLevel = 0.0;
    bool inGap = false;
    double gapEndMs = 0.0;
    double gapMs = 0.0;
    double correction = 0.0;
    double delayMs = -1.0;
    std::vector<std::string> pending;
    std::deque<std::string> recent;
};

} // namespace qv
