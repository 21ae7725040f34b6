#pragma once
// The title's own record of its sun: the light and the disc as the frame that read them
// held them, and the rules by which the title draws its sun, its grey and its glare.
// Geometry is in the console's units; angles in the title's turns.

#include <cstdint>
#include <utility>
#include <vector>

namespace qv {

struct SunRecord {
    struct Element {
        uint8_t kind = 0;
        uint8_t threshold = 0;
        uint16_t palette = 0;
        int16_t size = 0;
        int16_t place = 0;
    };

    bool hasLight = false;
    int16_t lightVector[3] = {};
    int16_t discCorners[4][3] = {};
    bool drawsDisc = false;
    // Past the grey's point: 0 nothing, 1 the grey, else the sky's glow.
    uint8_t afterGrey = 0;
    uint16_t measuredAtH = 0;
    // Set once a whole file was read: all six drawing rule groups, and both glare groups.
    bool hasRules = false;
    bool glareRules = false;

    // |sx| < half-width + a, |sy| < b; k = (span - S) x 4096 / span
    int32_t windowA = 0, windowB = 0, span = 0;
    uint8_t discU0 = 0, discV0 = 0, discU1 = 0, discV1 = 0;
    uint16_t discPalette = 0, discPage = 0;
    uint8_t discGrey = 0;
    uint8_t glowU0 = 0, glowV0 = 0, glowU1 = 0, glowV1 = 0;
    uint16_t glowPalette = 0, glowPage = 0;
    int32_t glowFrom = 0, glowShift = 0, glowSide = 0, glowGrey = 0, glowTurnX = 0, glowTurnY = 0, glowQuarter = 0;
    uint16_t chainPage = 0;
    int32_t foldAt = 0, foldA = 0, foldB = 0, brightnessAt = 0, brightnessShift = 0, chainBase = 0, chainCap = 0,
            chainRandom = 0;
    uint8_t quadrantU = 0, quadrantV = 0, quadrantStride = 0, quadrantSize = 0;
    uint8_t spriteU = 0, spriteV = 0, spriteStride = 0, spriteSize = 0;
    std::vector<Element> elements;
    int32_t greyFrom = 0, greyMul = 0, greyShift = 0;
    int16_t greyRect[4] = {};
    uint16_t greyPage = 0;
    // The sky's glow is (mul x (k - from) x 2) >> 16 levels.
    int32_t skyMul = 0;
    bool glareBase = false;
    bool hubColourKnown = false;
    uint8_t hubColour[3] = {};
    // ceiling, halveAt, size, narrowBelow, narrowShift, heldAt, windowX, windowY, cueShift,
    // points, step, wobbleStep, wobbleShift, firstShift, phaseMask, phaseStride, hubMask,
    // hubStride, hubShift, in that order.
    int32_t glare[19] = {};
    uint8_t rim[3] = {};
    uint16_t glarePage = 0;
    bool maskTest = false;
    int32_t countsPerSecond = 0;
    // The finer table the glare turns by, and the index ranges held at a turn less one.
    int32_t turn = 0;
    std::vector<std::pair<int32_t, int32_t>> heldRanges;

    // The title's sine table at an index (wrapped into the turn): turn x sin, rounded half
    // away from zero and at most 32767, or a turn less one inside a held range; 0 without
    // a turn.
    int32_t finerSine(int32_t index) const;
    // The title's rotation of three angles on the finer table (about y, then x, then z), in
    // 4096ths; the identity unless the turn is 2^12 to 2^15.
    void rollMatrix(int32_t x, int32_t y, int32_t z, int16_t matrix[3][3]) const;
    // log2 of the turn when it is 2^12 to 2^15, else 0.
    int turnBits() const;
};

} // namespace qv
