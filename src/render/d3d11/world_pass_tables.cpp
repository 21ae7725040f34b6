#include "render/d3d11/world_pass_tables.h"

#include "render/ground_build/patch_groups.h"

#include <algorithm>

namespace qv {

std::vector<CityStep> cityStepsFor(uint32_t variant, uint32_t cascade)
{
    switch (variant) {
    case 0: return {{0, 0, 0}, {0, 4, 1}, {1, 0, 0}, {2, 5, 0}};
    case 2: return {{0, 6, 1}, {1, 0, 0}};
    case 4: return {{0, 1 + std::min(cascade, 2u), 1}, {1, 0, 0}};
    case 5: return {{0, 0, 0}, {0, 4, 1}, {1, 0, 0}};
    default: return {};
    }
}

std::vector<PatchBatch> patchBatches(const std::vector<GroundPatch>& patches, const std::vector<uint8_t>& casterBits,
                                     bool far, int cascade)
{
    std::vector<PatchBatch> batches;
    for (const PatchGroup& group : selectPatchGroups(patches, casterBits, far, cascade, 0.0f, false))
        batches.push_back({group.level, group.first, group.count});
    return batches;
}

} // namespace qv
