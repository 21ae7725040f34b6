#pragma once

// A lighting setup of the geometry engine's normal-colour commands, as the scene capture
// records it under a transform, and how the commands that used it differed from it.

#include <cstdint>

namespace qv {

struct LightingBlock {
    uint8_t set = 0;
    int16_t light[9] = {};
    int16_t lightColour[9] = {};
    int32_t back[3] = {};
    uint8_t material[3] = {};
    // The command's opcode and its extra value (the SQR run for CC).
    uint8_t command[2] = {};
    uint32_t uses = 0;
    uint32_t differing = 0;
    uint8_t differences = 0;
};

// Bits: 0 light matrix, 1 light colour matrix, 2 back colour, 3 material or extra value.
// NCS and NCT have no material: they count as a colour scale of 2 throughout.
uint8_t compareLightSetups(const LightingBlock& stored, const LightingBlock& fresh);

} // namespace qv
