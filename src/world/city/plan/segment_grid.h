#pragma once

#include "world/city/plan/point_grid.h"
#include "world/city/plan/segment_geometry.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace qv {

// An axis-aligned box of a query, corners in any order.
struct SearchBox {
    float x0 = 0;
    float z0 = 0;
    float x1 = 0;
    float z1 = 0;
};

// Segments listed by every cell of a bucket grid that their bounding box covers. Each item
// keeps two payloads (for a street: its line and the segment's index in it).
struct SegmentGrid : BucketLayout {
    std::vector<std::vector<uint32_t>> cells; // a cell: the ids of its items, in the order added
    std::vector<uint32_t> itemFirst;
    std::vector<uint32_t> itemSecond;

    // Covers x0..x1, z0..z1 with ceil(extent / cell) + 1 cells each way, all empty.
    void reset(float x0, float z0, float x1, float z1, float cellSize);
    // Takes the next id and its payloads even when the box misses the grid.
    void add(float x0, float z0, float x1, float z1, uint32_t first, uint32_t second);

    // Visits the ids of the cells the box touches (corners in any order): rows and then
    // columns ascending, an id once for each cell that lists it; stops when the visitor
    // returns true.
    template <typename Visitor>
    void forEachInBox(float x0, float z0, float x1, float z1, Visitor&& visit) const
    {
        int c0 = 0, c1 = 0, r0 = 0, r1 = 0;
        cellRange(x0, z0, x1, z1, c0, c1, r0, r1);
        for (int row = r0; row <= r1; ++row)
            for (int column = c0; column <= c1; ++column)
                for (uint32_t id : cells[size_t(row) * size_t(columns) + size_t(column)])
                    if (visit(id))
                        return;
    }

private:
    void cellRange(float x0, float z0, float x1, float z1, int& c0, int& c1, int& r0, int& r1) const;
};

} // namespace qv
