#pragma once
// The sun tests' records and cameras, each worked out by hand in its comment.
#include "core/sun_record.h"
#include "world/sun/recorded_sun.h"

#include <algorithm>
#include <cstdint>

namespace qv::test {

// A straight camera whose lens is half the sun's depth: the sun at (100, 50, 1000) lands
// on (50, 25), S 75, and k = (300 - 75) x 4096 / 300 = 3072.
inline SunCamera straightCamera()
{
    SunCamera camera;
    camera.rt[0][0] = camera.rt[1][1] = camera.rt[2][2] = 4096;
    camera.h = 500;
    camera.halfWidth = 160;
    return camera;
}

inline SunRecord knownRecord()
{
    SunRecord r;
    r.hasRules = true;
    r.hasLight = true;
    r.lightVector[0] = 100;
    r.lightVector[1] = 50;
    r.lightVector[2] = 1000;
    const int16_t disc[4][3] = {{90, 40, 1000}, {110, 40, 1000}, {90, 60, 1000}, {110, 60, 1000}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            r.discCorners[i][j] = disc[i][j];
    r.drawsDisc = true;
    r.afterGrey = 1;
    r.windowA = 10;
    r.windowB = 100;
    r.span = 300;
    r.discU0 = 1, r.discV0 = 2, r.discU1 = 3, r.discV1 = 4;
    r.discPalette = 0x11, r.discPage = 0x12, r.discGrey = 77;
    r.glowU0 = 5, r.glowV0 = 6, r.glowU1 = 7, r.glowV1 = 8;
    r.glowPalette = 0x21, r.glowPage = 0x22;
    // I = (200 - 75) >> 2 = 31: shade 41, rays 40 on a side; a quarter turn between rays.
    r.glowFrom = 200, r.glowShift = 2, r.glowSide = 9, r.glowGrey = 10, r.glowQuarter = 1024;
    r.chainPage = 0x33;
    // Past the grey, k folds to 4000 - 3072 = 928; level 1 + (128 >> 5) = 5, capped at 4.
    r.foldAt = 3000, r.foldA = 4000, r.foldB = 1;
    r.brightnessAt = 800, r.brightnessShift = 5, r.chainBase = 1, r.chainCap = 4;
    r.quadrantU = 0, r.quadrantV = 32, r.quadrantStride = 16, r.quadrantSize = 8;
    r.spriteU = 64, r.spriteV = 0, r.spriteStride = 32, r.spriteSize = 16;
    r.elements = {{2, 1, 7, 8, 2048}, {0, 4, 8, 8, 2048}, {1, 2, 9, 4, -4096}, {3, 0, 10, 1, -2048}};
    // The grey: (3072 - 2000) x 3 >> 5 = 100.
    r.greyFrom = 2000, r.greyMul = 3, r.greyShift = 5;
    r.greyRect[2] = 320, r.greyRect[3] = 240;
    r.greyPage = 0x40;
    r.skyMul = 1000;
    return r;
}

// The sun at (100, 50, 1000) seen from 550 high mirrors to (100, 500, 1000): with a lens of
// half its depth it lands on (50, 250); the ring's axes are both 500, a quarter turn apart.
inline SunRecord glareRecord()
{
    SunRecord r;
    r.hasLight = true;
    r.lightVector[0] = 100;
    r.lightVector[1] = 50;
    r.lightVector[2] = 1000;
    r.glareRules = true;
    r.turn = 4096;
    // ceiling, halveAt, size, narrowBelow, narrowShift, heldAt, windowX, windowY, cueShift,
    // points, step, wobbleStep, wobbleShift, firstShift, phaseMask, phaseStride, hubMask,
    // hubStride, hubShift
    const int32_t glare[19] = {1000, 10000, 4096, 0, 10, 10000, 0, 0, 2, 4, 1024, 0, 0, 0, 0, 0, 0, 0, 12};
    std::copy(glare, glare + 19, r.glare);
    r.rim[0] = 1, r.rim[1] = 2, r.rim[2] = 3;
    r.glarePage = 0x55;
    return r;
}

inline SunCamera glareCamera()
{
    SunCamera c;
    c.rt[0][0] = c.rt[1][1] = c.rt[2][2] = 4096;
    c.h = 500;
    c.height = 550;
    c.hubGiven = true;
    c.hubGivenColour[0] = 10, c.hubGivenColour[1] = 20, c.hubGivenColour[2] = 30;
    return c;
}

} // namespace qv::test
