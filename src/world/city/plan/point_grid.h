#pragma once

#include "world/city/plan/segment_geometry.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace qv {

// The layout of a bucket grid in metres. A point's cell is taken by truncation toward zero, so
// a point less than a cell before the origin lies in the first column or row.
struct BucketLayout {
    float originX = 0;
    float originZ = 0;
    float cell = 64;
    int32_t columns = 0;
    int32_t rows = 0;

    // Covers x0..x1, z0..z1 with ceil(extent / cell) + 1 cells each way; none when the extent
    // gives no number or more than kMostBuckets cells. Gives the cell count.
    size_t layOut(float x0, float z0, float x1, float z1, float cellSize);
};

// Points chained per cell of a bucket grid.
struct PointGrid : BucketLayout {
    struct Entry {
        float x = 0;
        float z = 0;
        float dirX = 0;
        float dirZ = 0;
        uint32_t id = 0;
        float along = 0;
        int32_t next = -1; // the entry added to the same cell before this one
    };

    std::vector<int32_t> heads; // a cell: its newest entry, -1 none
    std::vector<Entry> entries; // in the order they were added

    // Covers x0..x1, z0..z1 with ceil(extent / cell) + 1 cells each way, all empty.
    void reset(float x0, float z0, float x1, float z1, float cellSize);
    // A point outside the grid is dropped.
    void add(float x, float z, float dirX, float dirZ, uint32_t id, float along);

    // Visits the entries of the cells the square of half side r round (x, z) touches: rows and
    // then columns ascending, newest entry first in a cell; stops when the visitor returns true.
    template <typename Visitor>
    void forEachNear(float x, float z, float r, Visitor&& visit) const
    {
        const int c0 = std::max(0, cellIndexOf((x - r - originX) / cell));
        const int c1 = std::min(columns - 1, cellIndexOf((x + r - originX) / cell));
        const int r0 = std::max(0, cellIndexOf((z - r - originZ) / cell));
        const int r1 = std::min(rows - 1, cellIndexOf((z + r - originZ) / cell));
        for (int row = r0; row <= r1; ++row)
            for (int column = c0; column <= c1; ++column)
                for (int32_t e = heads[size_t(row) * size_t(columns) + size_t(column)]; e >= 0;
                     e = entries[size_t(e)].next)
                    if (visit(entries[size_t(e)]))
                        return;
    }
};

// The most cells a bucket grid takes.
constexpr size_t kMostBuckets = size_t(1) << 24;

} // namespace qv
