#pragma once
// One square of the advanced ground drawn as a grid of quads, and the parts of an index range
// that a map with a repeating edge holds.

#include <array>
#include <cstdint>
#include <utility>

namespace qv {

struct GroundPatch {
    float x0 = 0; // world units
    float z0 = 0;
    float size = 0;
    uint32_t quads = 1; // along a side: 1, 2, 4 ... 64
    bool far = false;   // its nearest view depth exceeds 65536 units
    float nearDepth = 0;
    bool marks = false; // may hold a land-use mark
    bool bare = false;  // may hold bare ground or the tree line's band
    bool water = false;
    bool buildings = false;
    float distance = 0; // from the camera to the square's height box
    float low = 0;      // with margins
    float high = 0;
    bool refined = false; // refined near water
    // The sides whose skirt hangs in the picture's passes: bit 0 the side at z0, 1 the side at
    // z0 + size, 2 the side at x0, 3 the side at x0 + size.
    uint8_t skirts = 15;
};

// The fourth word of a patch's record for the patch programs: its quads along a side plus 128
// for each of its hanging skirts' bits, negated for a patch that may hold a land-use mark.
inline float patchRecordWord(const GroundPatch& patch)
{
    const float word = float(patch.quads + 128u * patch.skirts);
    return patch.marks ? -word : word;
}

// The parts of first..last inside 0..count-1 once the map's edge repeat (a power of two, or 0
// or below for a held edge) is applied, each first..last inclusive: the part on the map, and
// on each side one index or the wrapped part, which splits in two where it meets its block's end.
uint32_t repeatRanges(int64_t first, int64_t last, int64_t count, int64_t repeat,
                      std::array<std::pair<int64_t, int64_t>, 5>& out);

} // namespace qv
