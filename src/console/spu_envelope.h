#pragma once

#include <cstdint>

namespace qv {

// Moves a 16-bit level one output sample at a time; the voices' envelopes and every
// volume sweep share it. `rate` is the 7-bit rate of the register that set it up.
struct SpuStepper {
    uint32_t rate = 0;
    uint32_t increment = 0;
    int32_t step = 0;
    bool exponential = false;
    bool decreasing = false;
    bool negative = false;
    int32_t count = 0;
    bool active = false;
};

// A volume register (a voice's left or right, or the unit's main left or right): the
// value as written, the level in force and the sweep that moves it.
struct SpuVolume {
    uint16_t value = 0;
    int16_t level = 0;
    SpuStepper sweep;
};

// Sets the stepper's increment and scales its step from its rate; a rate of 127 holds
// still when holdAtTop is set (attack, sustain and sweeps).
void shapeStepper(SpuStepper& stepper, bool holdAtTop);

void writeVolume(SpuVolume& volume, uint16_t value);
void startSweep(SpuStepper& stepper, uint32_t rate, bool decreasing, bool exponential, bool negativePhase);
// Advances the level by one output sample; the result is whether the stepper goes on.
bool stepLevel(SpuStepper& stepper, int16_t& level);

} // namespace qv
