#include "model/cell_table.h"

#include <algorithm>

namespace qv {

uint64_t CellTable::key(uint32_t layer, int32_t column, int32_t row)
{
    constexpr int64_t offset = int64_t(1) << 20;
    return (uint64_t(layer) << 42) + (uint64_t(int64_t(column) + offset) << 21) + uint64_t(int64_t(row) + offset);
}

void CellTable::add(uint32_t layer, int32_t column, int32_t row, uint32_t value)
{
    entries_.emplace_back(key(layer, column, row), value);
}

void CellTable::seal()
{
    std::stable_sort(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

void CellTable::neighbours(uint32_t layer, int32_t column, int32_t row, std::vector<uint32_t>& out) const
{
    out.clear();
    for (int32_t c = column - 1; c <= column + 1; ++c)
        for (int32_t r = row - 1; r <= row + 1; ++r) {
            const uint64_t cell = key(layer, c, r);
            auto at = std::lower_bound(entries_.begin(), entries_.end(), cell,
                                       [](const auto& entry, uint64_t k) { return entry.first < k; });
            for (; at != entries_.end() && at->first == cell; ++at)
                out.push_back(at->second);
        }
    std::sort(out.begin(), out.end());
}

} // namespace qv
