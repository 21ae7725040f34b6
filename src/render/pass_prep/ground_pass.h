#pragma once
#include <cstdint>

// A pass of the ground's bodies (the patches, the buildings, the city and the forest), as
// each named pass of the near, far and cascade sequences draws them: its ring, its kind
// (colour, depth, mask or a shadow cascade), the patches' group choice, the forest's set and
// the stencil mark the city's parts leave. Both backends draw their ground by this one key.

namespace qv {

struct GroundPass {
    bool far = false;
    bool shadow = false;
    bool mask = false;
    bool depth = false;
    int cascade = 0;  // the shadow cascade drawn
    int groups = -1;  // the patches: -1 all, 0 the holeless only, 1 the others only
    int set = 0;      // the forest: 0 the main view's ten rows, 1 the six far rows
    int stencil = -1; // the city: the stencil its traffic marks, -1 none

    bool colour() const { return !shadow && !mask && !depth; }

    // The city's pass variant its step tables are kept by: 0 near colour, 1 near mask, 2 far
    // colour, 3 far mask, 4 a shadow cascade, 5 the near depth pre-pass.
    uint32_t cityVariant() const
    {
        if (shadow)
            return 4;
        if (depth && !far)
            return 5;
        return (far ? 2u : 0u) + (mask ? 1u : 0u);
    }

    GroundPass withStencil(int mark) const
    {
        GroundPass pass = *this;
        pass.stencil = mark;
        return pass;
    }

    static GroundPass nearColour() { return {}; }
    static GroundPass nearDepth() { return {false, false, false, true}; }
    static GroundPass nearMask() { return {false, false, true, false}; }
    static GroundPass farColour(int groups = -1) { return {true, false, false, false, 0, groups}; }
    static GroundPass farDepth(int groups) { return {true, false, false, true, 0, groups}; }
    static GroundPass farMask() { return {true, false, true, false}; }
    static GroundPass shadowCascade(int cascade) { return {false, true, false, false, cascade}; }
};

} // namespace qv
