#include "world/ground/tree_cull_counts.h"

#include <algorithm>

namespace qv {

TreeCullCounts TreeCullCounts::fromWords(const uint32_t* words)
{
    TreeCullCounts counts;
    counts.nearTrees = words[0];
    counts.intermediate = words[1];
    counts.shadowed = words[2];
    counts.beyond = words[3];
    std::copy_n(words + 8, 4, counts.wouldNotFit.begin());
    std::copy_n(words + 12, 4, counts.gates.begin());
    return counts;
}

uint32_t TreeCullCounts::placed() const
{
    return nearTrees + intermediate + shadowed + beyond;
}

uint32_t TreeCullCounts::culled() const
{
    uint64_t kept = placed();
    for (const uint32_t count : wouldNotFit)
        kept += count;
    return gates[0] > kept ? uint32_t(gates[0] - kept) : 0u;
}

} // namespace qv
