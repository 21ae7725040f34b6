#pragma once

// The title's last few world steps, kept so that every refresh can be drawn between the two
// steps around it. A step that should not be blended into the one before (the camera cut to
// another shot, the count jumped, the steps lie too far apart) is a cut, and one side of it
// is held instead.

#include "core/title_world.h"

#include <array>
#include <cstdint>
#include <string>

namespace qv {

// Whether two descriptions pose their camera or bodies differently: camera flag or shot,
// eye, rows, or any body's identity, model key, position, axes or part turns.
bool poseDiffers(const TitleWorld& a, const TitleWorld& b);
// Whether any body's lamp levels, or its levels seen in an inset, differ.
bool controlsDiffer(const TitleWorld& a, const TitleWorld& b);

class WorldHistory {
public:
    // The most refreshes between two steps that still continue one another.
    static constexpr uint32_t maxGap = 4;
    static constexpr size_t capacity = 4;

    struct Slot {
        TitleWorld world;
        uint64_t landed = 0;
        // Null when the step continues the one before.
        const char* cutReason = nullptr;
    };

    // The two steps a position is drawn between.
    struct Selection {
        bool hasSteps = false;
        float fraction = 0.0f;
        uint64_t olderStep = 0;
        uint64_t newerStep = 0;
        uint64_t olderLanded = 0;
        uint64_t newerLanded = 0;
        uint32_t usedPeriod = 2;
        bool atCut = false;
        const char* cutReason = nullptr;
    };

    // Counted over the run.
    struct Counters {
        uint64_t refreshes = 0;
        uint64_t lastRefresh = 0;
        uint64_t steps = 0;
        uint64_t cuts = 0;
        const char* lastCut = nullptr;
        uint64_t lastCutRefresh = 0;
        uint64_t noWorld = 0;
        std::string lastNoWorld;
        uint64_t lastNoWorldRefresh = 0;
        uint64_t spellsOfNone = 0;
        uint64_t coarser = 0;
        std::string lastCoarser;
        uint64_t lastCoarserRefresh = 0;
        uint64_t answeredAgain = 0;
        uint64_t heldPoses = 0;
    };

    // One refresh's description (null: none) taken in: a new step, the newest step
    // answered again, or the end of the kept steps; then the refresh is selected.
    void take(uint64_t refresh, const TitleWorld* description);
    // The slot goes last, the oldest dropped when all are in use; its world is left empty.
    void push(Slot& slot);
    void forget();
    // Picks the two steps around the position, in refreshes, and how far between them.
    void select(double position);
    // The title's world at the selected position; false with no step kept.
    [[nodiscard]] bool interpolate(TitleWorld& out);
    // Why `next` does not continue `newest`, landed `gap` refreshes before it; null when it does.
    static const char* cutReason(const TitleWorld& newest, const TitleWorld& next, uint64_t gap);

    size_t count() const { return count_; }
    const Slot& slot(size_t index) const { return slots_[index]; }
    uint32_t period() const { return period_; }
    const Selection& selection() const { return selection_; }
    const Counters& counters() const { return counters_; }

    // The summary lines of the world report.
    std::string describe() const;
    // The two newest steps as the title described them.
    std::string stepsText() const;

private:
    std::array<Slot, capacity> slots_;
    size_t count_ = 0;
    size_t olderIndex_ = 0;
    size_t newerIndex_ = 0;
    uint32_t period_ = 2;
    Selection selection_;
    Counters counters_;
};

// One step's description under a label.
std::string describeStep(const TitleWorld& world, uint64_t landed, const char* label);

} // namespace qv
