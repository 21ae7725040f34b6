#include "world/city/plan/point_grid.h"

#include <cmath>

namespace qv {

namespace {

int32_t bucketCount(float extent, float cell)
{
    const float count = std::ceil(extent / cell) + 1;
    return count >= 1 && count <= float(kMostBuckets) ? int32_t(count) : 0;
}

} // namespace

size_t BucketLayout::layOut(float x0, float z0, float x1, float z1, float cellSize)
{
    originX = x0;
    originZ = z0;
    cell = cellSize;
    columns = bucketCount(x1 - x0, cellSize);
    rows = bucketCount(z1 - z0, cellSize);
    if (size_t(columns) * size_t(rows) > kMostBuckets)
        columns = rows = 0;
    return size_t(columns) * size_t(rows);
}

void PointGrid::reset(float x0, float z0, float x1, float z1, float cellSize)
{
    heads.assign(layOut(x0, z0, x1, z1, cellSize), -1);
    entries.clear();
}

void PointGrid::add(float x, float z, float dirX, float dirZ, uint32_t id, float along)
{
    const int column = cellIndexOf((x - originX) / cell);
    const int row = cellIndexOf((z - originZ) / cell);
    if (column < 0 || column >= columns || row < 0 || row >= rows)
        return;
    int32_t& head = heads[size_t(row) * size_t(columns) + size_t(column)];
    entries.push_back({x, z, dirX, dirZ, id, along, head});
    head = int32_t(entries.size() - 1);
}

} // namespace qv
