#pragma once

// Bringing the draw batches appended last to the front of a frame's draw list, with the
// batch indices kept elsewhere following their records.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace qv {

inline constexpr uint32_t kNoBatch = 4294967295u;

// Rotates the records left by `a` (records a .. n-1 first, then 0 .. a-1, each moved
// whole), renames each kept index other than kNoBatch to its record's new place, and
// raises each of the last `a` records' order to at least one above the largest order of
// the run now in front, so the moved records still draw after it. A of 0, or a ≥ n,
// changes nothing. `order` names the records' order field.
template <class Record>
void rotateDrawList(std::vector<Record>& records, uint64_t a,
                    const std::vector<std::reference_wrapper<uint32_t>>& indices,
                    uint32_t Record::*order = &Record::order)
{
    const uint64_t n = records.size();
    if (a == 0 || a >= n)
        return;
    std::reverse(records.begin(), records.begin() + std::ptrdiff_t(a));
    std::reverse(records.begin() + std::ptrdiff_t(a), records.end());
    std::reverse(records.begin(), records.end());
    for (uint32_t& index : indices) {
        if (index == kNoBatch)
            continue;
        index = index >= a ? uint32_t(index - a) : uint32_t(index + (n - a));
    }
    uint32_t largest = 0;
    for (uint64_t i = 0; i < n - a; ++i)
        largest = std::max(largest, records[size_t(i)].*order);
    for (uint64_t i = n - a; i < n; ++i)
        records[size_t(i)].*order = std::max(records[size_t(i)].*order, largest + 1);
}

} // namespace qv
