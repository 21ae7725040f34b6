#pragma once
// One square of the advanced ground drawn as a grid of quads, and the parts of an index range
// that a map with a repeating edge holds.

#include <array>
#include <cmath>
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
    // Crossing the view's edge, the patch is drawn in the picture's passes as its pieces (the
    // stage's list of them), those wholly out of view left out; its cascades draw it whole.
    bool pieced = false;
    // Height nodes along a side where its corners sit on the nodes, its first on an even node
    // across and down, and the programs place them exactly (0 otherwise).
    uint32_t nodes = 0;
    // How far each side's skirt hangs in the picture's passes (skirtHang): 0 the side at z0,
    // 1 the side at z0 + size, 2 the side at x0, 3 the side at x0 + size.
    std::array<uint8_t, 4> skirts = {kFullSkirt, kFullSkirt, kFullSkirt, kFullSkirt};

    // A skirt's code: 0 lies flat on its edge; code c up to 30 hangs the side times
    // 2^((c - 28) / 3), from a 512th of it to one and a half; 31 hangs 64 sides, for a cliff.
    // A patch hangs kFullSkirt, a sixteenth of its side, until its sides are judged.
    static constexpr uint8_t kFullSkirt = 16;
    static constexpr uint8_t kLongestSkirt = 31;
};

// How far a skirt of `code` hangs below a side of a patch `size` across.
inline float skirtHang(uint8_t code, float size)
{
    if (code == 0)
        return 0.0f;
    return code >= GroundPatch::kLongestSkirt ? size * 64.0f : size * std::exp2((float(code) - 28.0f) / 3.0f);
}

// Whether a side of the patch hangs a skirt in the picture's passes (a side hanging none lies
// flat on its edge, its triangles of no area).
inline bool hangsSkirt(const GroundPatch& patch)
{
    return patch.skirts != std::array<uint8_t, 4>{};
}

// The shortest skirt hanging at least `depth` below a side of a patch `size` across, at least
// code 1 where `hangs`; the longest where no code reaches.
uint8_t skirtCodeFor(float depth, float size, bool hangs);

// The fourth word of a patch's record for the patch programs: its quads' power of two along a
// side plus 8 times its skirts' codes (five bits a side, the side at z0 lowest), negated for a
// patch that may hold a land-use mark.
inline float patchRecordWord(const GroundPatch& patch)
{
    uint32_t power = 0;
    while ((2u << power) <= patch.quads && power < 7)
        ++power;
    uint32_t codes = 0;
    for (uint32_t side = 0; side < 4; ++side)
        codes |= uint32_t(patch.skirts[side] & 31u) << (5 * side);
    const float word = float(power + 8u * codes);
    return patch.marks ? -word : word;
}

// The doublings from a node to a quad of a patch of `nodes` drawn at `quads` a side: how far
// its mesh may join the quads that take one node's height (0 where none may).
inline uint32_t patchNodeShift(uint32_t quads, uint32_t nodes)
{
    uint32_t shift = 0;
    while (nodes != 0 && (nodes << (shift + 1)) <= quads && shift < 6)
        ++shift;
    return shift;
}

// The parts of first..last inside 0..count-1 once the map's edge repeat (a power of two, or 0
// or below for a held edge) is applied, each first..last inclusive: the part on the map, and
// on each side one index or the wrapped part, which splits in two where it meets its block's end.
uint32_t repeatRanges(int64_t first, int64_t last, int64_t count, int64_t repeat,
                      std::array<std::pair<int64_t, int64_t>, 5>& out);

} // namespace qv
