#pragma once

#include <cstdint>
#include <vector>

namespace qv {

// A generated tune: notes of equal length, each a sine at its pitch with short fades at
// its ends so that notes join without clicks.
struct Tune {
    std::vector<double> notes; // pitches in Hz, 0 for a rest
    double noteSeconds = 0.25;
    double amplitude = 12000;
};

// The title screen's tune (on the CD-DA track) and the race's (streamed as XA).
Tune titleTune();
Tune raceTune();

// The tune's samples at the rate, repeated until the length in seconds is reached.
std::vector<int16_t> renderTune(const Tune& tune, uint32_t rate, double seconds);

} // namespace qv
