#pragma once
// The frame's patches as the ground's passes draw them: runs of consecutive patches of one
// ring with one level of detail and the same shading needs, each drawn instanced with one
// mesh and one program.

#include <cstdint>
#include <vector>

namespace qv {

struct GroundPatch;

// One run: its level (2 to the power of it quads a side), its first patch in the frame's
// patch list and its length, the doublings from a height node to its quads in a cascade's
// pass (patchNodeShift: the mesh that joins the quads taking one node's height; 0 in the
// picture's passes), and what its patches need: beyond (they lie past the shading distance),
// city ground, made ground, bare ground, water, holes; and whether any of its patches hangs
// a skirt (a side whose skirt hangs none lies flat on its edge, its triangles of no area).
struct PatchGroup {
    uint32_t level = 0, first = 0, count = 0, nodeShift = 0;
    bool beyond = false, city = false, made = false, bare = false, water = false, holes = false;
    bool skirted = true;
};

// The runs of one pass. Unrestricted, the runs of the near or the far ring. Restricted, the
// runs of the patches whose pass mask holds bit min(passKind, 2) (a shadow cascade's
// casters), from both rings, each patch's quads capped by the pass kind: kind 0 at 64 (32
// for a patch not refined near water), kind 1 at 32 (16), kinds 2 and above at 8, and where
// `texel` (world units a texel of the pass's map) is above 0 at the quads that keep each quad
// two texels a side or more (1, 2, 4 ... not above its size over two texels). A patch is
// beyond when its nearest view depth exceeds `limit` (none is while `limit` is not above 0).
// Without `useFlags` every flag reads as set, so runs split by level alone. With
// `pictureCuts` an unrestricted pass leaves out the patches drawn as pieces, and its runs
// split where the patches' skirts start or stop hanging, so that a run whose patches all hang
// none is drawn without them (a cascade's pass hangs every skirt and draws every patch whole).
std::vector<PatchGroup> patchRuns(const std::vector<GroundPatch>& patches, const std::vector<uint8_t>& passMasks,
                                  bool far, bool restricted, int passKind, float limit, bool useFlags,
                                  bool pictureCuts = false, float texel = 0);

} // namespace qv
