#pragma once

// A table of values by cell (a layer, a column and a row) that answers a cell's
// neighbourhood: what the model placement looks up near a point.

#include <cstdint>
#include <utility>
#include <vector>

namespace qv {

class CellTable {
public:
    // Columns and rows lie within ±2^20, layers below 2^22.
    static uint64_t key(uint32_t layer, int32_t column, int32_t row);

    void add(uint32_t layer, int32_t column, int32_t row, uint32_t value);
    // Sorts the table by key; add nothing after it.
    void seal();
    // Every value of the nine cells around (column, row) in the layer, sorted ascending.
    void neighbours(uint32_t layer, int32_t column, int32_t row, std::vector<uint32_t>& out) const;

private:
    std::vector<std::pair<uint64_t, uint32_t>> entries_;
};

} // namespace qv
