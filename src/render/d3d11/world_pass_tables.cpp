#include "render/d3d11/world_pass_tables.h"

#include "render/ground_build/ground_patch.h"

#include <algorithm>
#include <bit>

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

std::string passProbeLabel(bool cascade, bool far, bool mask, uint32_t cascadeIndex, const std::string& name, int level)
{
    std::string label = cascade ? "cascade " + std::to_string(cascadeIndex) : far ? "far" : "near";
    if (mask)
        label += " mask";
    label += ' ';
    label += name;
    if (level >= 0)
        label += " L" + std::to_string(level);
    return label;
}

std::vector<PatchBatch> patchBatches(const std::vector<GroundPatch>& patches, const std::vector<uint8_t>& casterBits,
                                     bool far, int cascade)
{
    std::vector<PatchBatch> batches;
    for (uint32_t i = 0; i < patches.size(); ++i) {
        const GroundPatch& patch = patches[i];
        const bool wanted = cascade >= 0 ? i < casterBits.size() && (casterBits[i] >> cascade & 1) != 0
                                         : patch.far == far;
        if (!wanted)
            continue;
        const uint32_t level = std::min<uint32_t>(std::bit_width(std::max(patch.quads, 1u)) - 1, 6);
        if (!batches.empty() && batches.back().level == level && batches.back().first + batches.back().count == i)
            ++batches.back().count;
        else
            batches.push_back({level, i, 1});
    }
    return batches;
}

} // namespace qv
