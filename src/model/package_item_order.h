#pragma once
// The order a package's items are drawn in, by their group, visibility, part and flags.

#include <cstdint>

namespace qv {

struct PackageItemRank {
    int32_t groupOrder = 0;
    bool hidden = false; // the item's own hide flag, or its part's when it has a part
    int32_t partIndex = 0;
    bool firstFlag = false;
    bool secondFlag = false;
    bool groupFlag = false;
};

// Whether a comes before b; equal items keep their order under a stable sort.
inline bool packageItemBefore(const PackageItemRank& a, const PackageItemRank& b)
{
    if (a.groupOrder != b.groupOrder)
        return a.groupOrder < b.groupOrder;
    if (a.hidden != b.hidden)
        return !a.hidden;
    if (a.partIndex != b.partIndex)
        return a.partIndex < b.partIndex;
    if (a.firstFlag != b.firstFlag)
        return !a.firstFlag;
    if (a.secondFlag != b.secondFlag)
        return !a.secondFlag;
    if (a.groupFlag != b.groupFlag)
        return !a.groupFlag;
    return false;
}

} // namespace qv
