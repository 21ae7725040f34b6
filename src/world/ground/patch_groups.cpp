#include "world/ground/patch_groups.h"

#include "world/ground/ground_patch.h"
#include "world/ground/terrain_stage.h"

#include <algorithm>
#include <bit>

namespace qv {

namespace {

// The finest level a cascade draws a patch at: its map is coarser than the view's pixels.
uint32_t cascadeLevelCap(int cascade, bool farPatch)
{
    switch (cascade) {
    case 0: return farPatch ? 5 : 6;
    case 1: return farPatch ? 4 : 5;
    case 2: return 3;
    default: return 6;
    }
}

bool sameNeeds(const PatchGroup& a, const PatchGroup& b)
{
    return a.level == b.level && a.beyond == b.beyond && a.city == b.city && a.made == b.made && a.bare == b.bare &&
           a.water == b.water && a.holes == b.holes;
}

} // namespace

std::vector<PatchGroup> selectPatchGroups(const std::vector<GroundPatch>& patches,
                                          const std::vector<uint8_t>& casterBits, bool far, int cascade, float t,
                                          bool flagsMatter)
{
    std::vector<PatchGroup> groups;
    for (uint32_t i = 0; i < patches.size(); ++i) {
        const GroundPatch& patch = patches[i];
        const bool wanted = cascade >= 0 ? i < casterBits.size() && (casterBits[i] >> cascade & 1) != 0
                                         : patch.far == far;
        if (!wanted)
            continue;
        PatchGroup run;
        run.level = std::min<uint32_t>(std::bit_width(std::max(patch.quads, 1u)) - 1, 6);
        if (cascade >= 0)
            run.level = std::min(run.level, cascadeLevelCap(cascade, patch.far));
        run.first = i;
        run.count = 1;
        // The built ground has no cut-outs: no patch has holes.
        run.beyond = !flagsMatter || (t > 0.0f && patch.nearDepth > t);
        run.city = !flagsMatter || patch.buildings;
        run.made = !flagsMatter || patch.marks;
        run.bare = !flagsMatter || patch.bare;
        run.water = !flagsMatter || patch.water;
        run.holes = !flagsMatter;
        if (!groups.empty() && sameNeeds(groups.back(), run) && groups.back().first + groups.back().count == i)
            ++groups.back().count;
        else
            groups.push_back(run);
    }
    return groups;
}

std::vector<PatchGroup> TerrainStage::selectPatches(bool far, int cascade, float t, bool flagsMatter) const
{
    return selectPatchGroups(patches, casterBits, far, cascade, t, flagsMatter);
}

} // namespace qv
