#pragma once
// The frame's patches as the ground's passes draw them: runs of consecutive patches of one
// ring (or of one shadow cascade's casters) with one level of detail and the same shading
// needs, each drawn instanced with one mesh and one program.

#include <cstdint>
#include <vector>

namespace qv {

struct GroundPatch;

// One run: its level (2 to the power of it quads a side), its first patch in the frame's
// patch list and its length, and what its patches need: beyond (they lie past the shading
// distance), city ground, made ground, bare ground, water, holes.
struct PatchGroup {
    uint32_t level = 0, first = 0, count = 0;
    bool beyond = false, city = false, made = false, bare = false, water = false, holes = false;
};

// The groups of one view: the near or the far ring, or (cascade 0..2) the patches whose
// caster bit for that cascade is set, a cascade's level capped (cascade 0: 64 quads for a
// near patch, 32 for a far one; cascade 1: 32 or 16; cascade 2: 8). A patch is beyond when
// its nearest view depth exceeds t (no patch is beyond while t is not above 0). Without
// `flagsMatter` every flag reads as set, so runs split by level alone.
std::vector<PatchGroup> selectPatchGroups(const std::vector<GroundPatch>& patches,
                                          const std::vector<uint8_t>& casterBits, bool far, int cascade, float t,
                                          bool flagsMatter);

} // namespace qv
