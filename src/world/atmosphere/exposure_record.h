#pragma once

// The camera's exposure record, in the frame state both backends share: the backend's
// luminance readings in frame order, the exposure metered from them and the one they ask
// for, the counts of readings taken, applied and steady, and the share of each reading that
// fell below zero. A reading is applied five frames after the frame it was taken in, timed
// by the clock slot of that frame.

#include "world/atmosphere/blend_below_black.h"

#include <array>
#include <cstdint>
#include <vector>

namespace qv {

struct ExposureRecord {
    struct Reading {
        int32_t frame = 0;
        float log2Luminance = 0.0f;
        float belowZero = 0.0f; // the share of the reading's samples below zero
    };
    struct ClockSlot {
        int32_t frame = -1;
        float time = 0.0f;
    };
    static constexpr int clockSlots = 64;

    std::vector<Reading> pending; // taken, not yet applied
    std::array<ClockSlot, clockSlots> clock{};
    float exposure = -1.0f;     // the metered exposure; none while not positive
    float target = -1.0f;       // the exposure the readings ask for; none while not positive
    float lastLuminance = 0.0f; // the world's log2 mean luminance
    float lastTime = 0.0f;
    bool started = false;
    bool hasMeter = false; // the backend meters this frame
    bool firstFrameNoted = false;
    int32_t firstFrame = 0;
    // While set, readings drawn before cutFrame are dropped.
    bool cutSet = false;
    uint32_t cutFrame = 0;
    uint32_t readingsTaken = 0;
    uint32_t applied = 0;
    uint32_t repeatedRun = 0;  // the current run of readings on a repeated clock
    uint32_t settledInRow = 0; // readings in a row that left the exposure where it was
    uint32_t longestRun = 0;
    uint32_t repeatedTotal = 0;
    uint32_t stalls = 0;
    int32_t largestStepFrame = -1;
    float largestStep = 0.0f; // stops
    BlendBelowBlack belowBlack;

    // Keeps a reading of the frame after the last of no later frame, and its below-zero
    // share, unless the cut drops it or its luminance is not finite.
    void takeReading(uint32_t frame, float log2Luminance, float belowZero);
    // Moves the exposure toward the reading's target, brighter scenes faster.
    void applyReading(const Reading& reading, float reference, float range, float time);
};

} // namespace qv
