#pragma once

// The pacing report's pieces: whether the pacing was healthy over the last minute and why
// not, the counts since the modern pacing began, and the device and the window in words.

#include "app/pacing/present_counters.h"

#include <cstdint>
#include <string>

namespace qv {

struct PacerState;
struct PacingSummary;

// What one report reads of the pacer's device and window, taken once for it.
struct PacingView {
    bool lostInForce = false; // the renderer in force lost its device
    std::string lostReason;
    bool hiddenPaced = false; // the window shows nothing while the run is paced
    bool engineWorld = false; // the engine draws the world at the display's rate
};

struct PacingHealth {
    bool healthy = true;
    std::string problems;
    int32_t seconds = 0;              // the seconds of the table the health covers, at most 60
    PresentCounters window;           // the last 60 seconds
    PresentCounters totals;           // since the modern pacing began
    double lastSecondPictures = -1.0; // the world presents of the second before; -1 when not whole
};

// n and " time" or " times".
std::string countTimes(uint64_t n);
// Appends text to a list joined by "; ".
void appendPart(std::string& list, const std::string& text);

// That second's counters, or zeros when its slot holds another second.
PresentCounters secondCounters(const CounterSeconds& table, int64_t second);
PacingHealth pacingHealth(const PacerState& pacer, int64_t second, const PacingView& view);
// The health, the counts of the last minute and since the start, and the world's pictures.
std::string pacingLine(const PacerState& pacer, int64_t second, const PacingSummary& summary, const PacingView& view);
std::string deviceAndWindowText(const PacerState& pacer, const PacingView& view);

} // namespace qv
