#include "render/d3d11/ground/world_pass_tables.h"

#include "world/ground/patch_groups.h"

#include <algorithm>

namespace qv {

std::vector<PatchBatch> patchBatches(const std::vector<GroundPatch>& patches, const std::vector<uint8_t>& casterBits,
                                     bool far, int cascade)
{
    std::vector<PatchBatch> batches;
    for (const PatchGroup& group : patchRuns(patches, casterBits, far, cascade >= 0, std::max(cascade, 0), 0.0f, false))
        batches.push_back({group.level, group.first, group.count});
    return batches;
}

} // namespace qv
