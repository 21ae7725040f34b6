#pragma once
// The console pad of one frame as every input source hands it over.

#include <cstdint>

namespace qv {

struct PadState {
    uint16_t buttons = 0; // a bit set for each button held
    // Right stick X, right stick Y, left stick X, left stick Y; 0x80 the centre.
    uint8_t axes[4] = {0x80, 0x80, 0x80, 0x80};

    // Buttons ORed; each of the other's axes taken when it lies strictly farther from the
    // centre (on a tie this pad keeps its own).
    void merge(const PadState& other);
    bool operator==(const PadState&) const = default;
};

} // namespace qv
