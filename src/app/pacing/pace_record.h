#pragma once

// What the pacing writes into the run's performance record: events, named notes, one line a
// paced vblank, one a present, and the vblank's times. The pacer skips all of it while it
// has no record.

#include <cstdint>
#include <string>

namespace qv {

// What a present showed, by the letter the record writes for it.
enum class PresentKind : char { game = 'g', held = 'h', unpaced = 'u', again = 'a', world = 'w' };

// One present as the present log hands it on.
struct PresentLine {
    PresentKind kind = PresentKind::game;
    uint64_t frame = 0;
    double worldTime = -1.0;
    double ms = 0.0;      // when it was asked, on the pacer's clock
    int32_t interval = 0; // the sync interval recorded
    bool world = false;
    bool free = false; // presented without a sync interval
    // Filled by the present log from the statistics and its clock.
    uint64_t presentCount = 0;
    double presentMs = 0.0; // from the ask to the present's return
    double gpuMs = -1.0;
    double targetMs = 0.0;
    double posingMs = 0.0;
    int32_t extra = 0;
};

// The spans of one vblank's host work, in ms.
struct VblankTimes {
    bool paced = false;
    double pumpMs = 0.0;
    double soundMs = 0.0;
    double stageMs = 0.0; // the advanced stage's update with the disc change's step
    double worldStepMs = 0.0;
    double drawMs = 0.0;
    double lendWaitMs = -1.0; // the pictures' recall wait; -1 without a pictures' thread
    uint64_t frame = 0;
    double ms = 0.0; // when the line is written, on the pacer's clock
    // The advanced stage's parts: the stage folder's read, the gate's step and the settings'
    // reload, the settings applied, the disc; -1 for a part that did not run.
    double stageParts[4] = {-1.0, -1.0, -1.0, -1.0};
};

class PaceRecord {
public:
    virtual ~PaceRecord() = default;
    virtual void writeEvent(uint64_t frame, double ms, const std::string& text) = 0;
    // A machine-readable line of a kind of its own, such as 'a' for the sound's second.
    virtual void writeKindLine(char kind, uint64_t frame, double ms, const std::string& text) = 0;
    // A named note, written when it is new or changed.
    virtual void setNote(const std::string& name, const std::string& text) = 0;
    virtual void writePace(uint64_t frame, double beginMs, double lateMs, double waitedMs, bool lateTick,
                           bool hasCommands, double driftMs, double stepMs) = 0;
    virtual void writePresent(const PresentLine& line) = 0;
    // The "t" line of one vertical blank's host work, with an event when its phases took 3 ms
    // or more.
    virtual void writeHostWork(const VblankTimes& times) = 0;
    // A whole line the present log made ('s': how long the present before stayed shown).
    virtual void writeLine(const std::string&) {}
};

} // namespace qv
