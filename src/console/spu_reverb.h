#pragma once

#include <cstdint>

namespace qv {

// The reverb's running state: the work area's place in sound RAM and the rings of the
// half-rate filters.
struct SpuReverbState {
    uint32_t workArea = 0; // halfword index of the work area's start
    uint32_t current = 0;  // halfword index where the work area's ring now starts
    int16_t inRing[2][128] = {};
    uint32_t ringPosition = 0;
    int16_t outRing[2][64] = {};
};

// Names of the 32 reverb registers at 0x1C0..0x1FE, by index.
enum SpuReverbRegister : uint32_t {
    dAPF1,
    dAPF2,
    vIIR,
    vCOMB1,
    vCOMB2,
    vCOMB3,
    vCOMB4,
    vWALL,
    vAPF1,
    vAPF2,
    mLSAME,
    mRSAME,
    mLCOMB1,
    mRCOMB1,
    mLCOMB2,
    mRCOMB2,
    dLSAME,
    dRSAME,
    mLDIFF,
    mRDIFF,
    mLCOMB3,
    mRCOMB3,
    mLCOMB4,
    mRCOMB4,
    dLDIFF,
    dRDIFF,
    mLAPF1,
    mRAPF1,
    mLAPF2,
    mRAPF2,
    vLIN,
    vRIN,
};

} // namespace qv
