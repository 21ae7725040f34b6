#pragma once

// How much of the frame a subtractive blend took past black, as the backend reads it back:
// the last reading, the largest with its frame, and the readings over 1 % (the first ones
// kept, then a ring of the latest eight).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct BlendBelowBlack {
    struct Reading {
        uint32_t frame = 0;
        float share = 0.0f; // of the frame, 0 to 1
    };
    static constexpr size_t ringSize = 8;

    bool any = false;
    float lastShare = 0.0f;
    float largestShare = 0.0f;
    uint32_t largestFrame = 0;
    std::vector<Reading> first;
    // Reading n of the latest goes to slot n mod 8; ringCount counts all that went in.
    std::array<Reading, ringSize> ring{};
    uint32_t ringCount = 0;
};

// The report line, ending in a newline; empty without readings.
std::string describeBlendBelowBlack(const BlendBelowBlack& stats);

} // namespace qv
