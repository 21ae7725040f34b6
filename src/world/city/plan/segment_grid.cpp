#include "world/city/plan/segment_grid.h"

namespace qv {

void SegmentGrid::reset(float x0, float z0, float x1, float z1, float cellSize)
{
    cells.assign(layOut(x0, z0, x1, z1, cellSize), {});
    itemFirst.clear();
    itemSecond.clear();
}

void SegmentGrid::cellRange(float x0, float z0, float x1, float z1, int& c0, int& c1, int& r0, int& r1) const
{
    c0 = std::max(0, cellIndexOf((std::min(x0, x1) - originX) / cell));
    c1 = std::min(columns - 1, cellIndexOf((std::max(x0, x1) - originX) / cell));
    r0 = std::max(0, cellIndexOf((std::min(z0, z1) - originZ) / cell));
    r1 = std::min(rows - 1, cellIndexOf((std::max(z0, z1) - originZ) / cell));
}

void SegmentGrid::add(float x0, float z0, float x1, float z1, uint32_t first, uint32_t second)
{
    const auto id = uint32_t(itemFirst.size());
    itemFirst.push_back(first);
    itemSecond.push_back(second);
    int c0 = 0, c1 = 0, r0 = 0, r1 = 0;
    cellRange(x0, z0, x1, z1, c0, c1, r0, r1);
    for (int row = r0; row <= r1; ++row)
        for (int column = c0; column <= c1; ++column)
            cells[size_t(row) * size_t(columns) + size_t(column)].push_back(id);
}

} // namespace qv
