#pragma once

#include <cstdint>

#include "console/spu_envelope.h"

namespace qv {

// One of the sound unit's 24 ADPCM voices.
struct SpuVoice {
    enum Phase : uint8_t { off, attack, decay, sustain, release };

    SpuVolume volumeLeft;
    SpuVolume volumeRight;
    uint16_t pitch = 0;         // 4.12 samples per output sample
    uint16_t startAddress = 0;  // 8-byte units
    uint16_t repeatAddress = 0; // 8-byte units
    uint32_t adsr = 0;          // ADSR1 in the low half, ADSR2 in the high half
    int16_t level = 0;          // the envelope level
    uint32_t address = 0;       // byte address of the current block
    uint32_t counter = 0;       // position in the block, 12 fractional bits
    // The last three samples of the block before, then the 28 samples of the current
    // block, in one run so that interpolation reads four neighbours without branching.
    int16_t window[3 + 28] = {};
    int32_t history1 = 0;
    int32_t history2 = 0;
    uint8_t blockFlags = 0;
    bool repeatHeld = false;
    bool firstBlock = false;
    uint8_t phase = off;
    SpuStepper envelope;
    int16_t output = 0;
    bool decoded = false;
};

void keyOn(SpuVoice& voice);
// Starts the release unless the voice is off or already releasing.
void keyOff(SpuVoice& voice);
void stopVoice(SpuVoice& voice);
// Sets the envelope's stepper up for a phase from the voice's ADSR registers.
void setPhase(SpuVoice& voice, uint8_t phase);

} // namespace qv
