#pragma once
// A pass of the ground's bodies (the patches, the buildings and the forest), as each named
// pass of the near, far and cascade sequences draws them: its ring, its kind (colour,
// depth, mask or a shadow cascade), the patches' group choice and the forest's set.

namespace qv {

struct GroundPass {
    bool far = false;
    bool shadow = false;
    bool mask = false;
    bool depth = false;
    int cascade = 0; // the shadow cascade drawn
    int groups = -1; // the patches: -1 all, 0 the holeless only, 1 the others only
    int set = 0;     // the forest: 0 the main view's ten rows, 1 the six far rows

    bool colour() const { return !shadow && !mask && !depth; }

    static GroundPass nearColour() { return {}; }
    static GroundPass nearDepth() { return {false, false, false, true}; }
    static GroundPass nearMask() { return {false, false, true, false}; }
    static GroundPass farColour(int groups = -1) { return {true, false, false, false, 0, groups}; }
    static GroundPass farDepth(int groups) { return {true, false, false, true, 0, groups}; }
    static GroundPass farMask() { return {true, false, true, false}; }
    static GroundPass shadowCascade(int cascade) { return {false, true, false, false, cascade}; }
};

} // namespace qv
