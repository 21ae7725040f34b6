#include "world/terrain/structure_set.h"

#include <algorithm>

namespace qv {

void StructureSet::chooseLod(uint32_t placement, double metres, std::vector<StructureLod>& out) const
{
    if (placement >= placements.size())
        return;
    const StructurePlacement& standing = placements[placement];
    if (standing.model >= meshes.size())
        return;
    const size_t levels = meshes[standing.model].levels.size();
    if (levels == 0)
        return;
    static const std::vector<float> none;
    const std::vector<float>& distances = standing.model < lodDistances.size() ? lodDistances[standing.model] : none;
    const uint32_t first = standing.firstRange;

    size_t level = 0;
    while (level < distances.size() && metres >= distances[level] && level + 1 < levels)
        ++level;
    for (size_t b = 0; b < distances.size() && b + 1 < levels; ++b) {
        const double change = distances[b];
        if (metres > 0.92 * change && metres < 1.08 * change) {
            const auto fade = float(std::clamp((metres - 0.92 * change) / (0.16 * change), 0.0, 1.0));
            out.push_back({placement, first + uint32_t(b), fade, false});
            out.push_back({placement, first + uint32_t(b) + 1, fade, true});
            return;
        }
    }
    out.push_back({placement, first + uint32_t(level), 0, false});
}

std::vector<StructureKindEntry> StructureSet::kindEntries() const
{
    std::vector<StructureKindEntry> entries;
    entries.reserve(ranges.size());
    for (const StructureRange& range : ranges)
        entries.push_back({range.first, range.count});
    return entries;
}

} // namespace qv
