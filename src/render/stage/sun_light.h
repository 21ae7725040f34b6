#pragma once

namespace qv {

// The sun as a light, as a stage states it: whether it was drawn, how large it looked and
// what angles it subtends, its direction in the world, its colours, power and blend.
struct SunLight {
    bool drawn = false;
    float size[3] = {};  // pixels of the frame that measured it; for reports only
    float angle[3] = {}; // tangents of the half-angles of the disc and the halo
    bool worldGiven = false;
    float world[3] = {};
    float colour[3] = {1.0f, 1.0f, 1.0f};
    float spriteColour[3] = {1.0f, 1.0f, 1.0f};
    float power[2] = {};
    unsigned powerCount = 0;
    float modulate[2] = {};
    // 0 opaque, 1 half, 2 add, 3 subtract, 4 add-quarter.
    int blend = 0;
    bool blendGiven = false;
};

} // namespace qv
