#include "render/d3d12/rays/world_box_grid.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr uint32_t kRunTriangles = 32;
constexpr float kRunExtent = 256.0f;

float squaredOutside(float value, float minimum, float maximum)
{
    const float d = value < minimum ? minimum - value : value > maximum ? value - maximum : 0.0f;
    return d * d;
}

// The box of triangle t; false when one of its corners names no vertex.
bool triangleBox(const std::vector<float>& positions, const std::vector<uint32_t>& indices, size_t t,
                 std::array<float, 6>& box)
{
    const size_t vertices = positions.size() / 3;
    box = {INFINITY, INFINITY, INFINITY, -INFINITY, -INFINITY, -INFINITY};
    for (size_t k = 0; k < 3; ++k) {
        const size_t v = indices.empty() ? t + k : indices[t + k];
        if (v >= vertices)
            return false;
        for (size_t a = 0; a < 3; ++a) {
            box[a] = std::min(box[a], positions[v * 3 + a]);
            box[a + 3] = std::max(box[a + 3], positions[v * 3 + a]);
        }
    }
    return true;
}

} // namespace

uint32_t WorldBoxGrid::cellOf(float value, float origin, uint32_t cells) const
{
    const float cell = std::floor((value - origin) / cellSize);
    if (!(cell > 0) || cells == 0)
        return 0;
    return uint32_t(std::min<float>(cell, float(cells - 1)));
}

void WorldBoxGrid::build()
{
    cellStarts.clear();
    boxNumbers.clear();
    columns = rows = 0;
    if (boxes.empty())
        return;
    float minX = INFINITY, minZ = INFINITY, maxX = -INFINITY, maxZ = -INFINITY;
    for (const std::array<float, 6>& b : boxes) {
        minX = std::min(minX, b[0]);
        minZ = std::min(minZ, b[2]);
        maxX = std::max(maxX, b[3]);
        maxZ = std::max(maxZ, b[5]);
        leastY = std::min(leastY, b[1]);
    }
    originX = minX;
    originZ = minZ;
    const float extentX = maxX - minX;
    const float extentZ = maxZ - minZ;
    cellSize = std::max(1.0f, std::max(extentX, extentZ) * 0.001953125f);
    columns = uint32_t(std::min(512.0f, std::floor(extentX / cellSize) + 1.0f));
    rows = uint32_t(std::min(512.0f, std::floor(extentZ / cellSize) + 1.0f));
    const size_t cells = size_t(columns) * rows;
    cellStarts.assign(cells + 1, 0);
    // Counted, summed into starts, then filled in box order.
    const auto eachCell = [&](const std::array<float, 6>& b, auto&& visit) {
        const uint32_t j0 = cellOf(b[0], originX, columns), j1 = cellOf(b[3], originX, columns);
        const uint32_t i0 = cellOf(b[2], originZ, rows), i1 = cellOf(b[5], originZ, rows);
        for (uint32_t i = i0; i <= i1; ++i)
            for (uint32_t j = j0; j <= j1; ++j)
                visit(size_t(columns) * i + j);
    };
    for (const std::array<float, 6>& b : boxes)
        eachCell(b, [&](size_t c) { ++cellStarts[c + 1]; });
    for (size_t c = 0; c < cells; ++c)
        cellStarts[c + 1] += cellStarts[c];
    boxNumbers.resize(cellStarts[cells]);
    std::vector<uint32_t> filled(cellStarts.begin(), cellStarts.end() - 1);
    for (uint32_t n = 0; n < boxes.size(); ++n)
        eachCell(boxes[n], [&](size_t c) { boxNumbers[filled[c]++] = n; });
}

uint32_t WorldBoxGrid::firstWithin(const std::array<float, 3>& point, float distance) const
{
    if (columns == 0 || rows == 0 || cellStarts.size() < size_t(columns) * rows + 1)
        return 0;
    const float x = point[0];
    const float z = point[2];
    if (x + distance < originX || z + distance < originZ || x - distance > originX + float(columns) * cellSize ||
        z - distance > originZ + float(rows) * cellSize)
        return 0;
    const uint32_t j0 = cellOf(x - distance, originX, columns);
    const uint32_t j1 = cellOf(x + distance, originX, columns);
    const uint32_t i0 = cellOf(z - distance, originZ, rows);
    const uint32_t i1 = cellOf(z + distance, originZ, rows);
    const float reach = distance * distance;
    for (uint32_t i = i0; i <= i1; ++i)
        for (uint32_t j = j0; j <= j1; ++j) {
            const size_t c = size_t(columns) * i + j;
            const uint32_t end = std::min<uint32_t>(cellStarts[c + 1], uint32_t(boxNumbers.size()));
            for (uint32_t k = cellStarts[c]; k < end; ++k) {
                const uint32_t n = boxNumbers[k];
                if (n >= boxes.size())
                    continue;
                const std::array<float, 6>& b = boxes[n];
                const float d2 = squaredOutside(point[0], b[0], b[3]) + squaredOutside(point[1], b[1], b[4]) +
                                 squaredOutside(point[2], b[2], b[5]);
                if (d2 <= reach)
                    return n + 1;
            }
        }
    return 0;
}

void triangleRunBoxes(const std::vector<float>& positions, const std::vector<uint32_t>& indices,
                      std::vector<std::array<float, 6>>& boxes)
{
    const size_t vertices = positions.size() / 3;
    const size_t corners = indices.empty() ? vertices - vertices % 3 : indices.size() - indices.size() % 3;
    std::array<float, 6> run{};
    uint32_t inRun = 0;
    std::array<float, 6> box{};
    for (size_t t = 0; t < corners && triangleBox(positions, indices, t, box); t += 3) {
        if (inRun != 0) {
            bool tooWide = false;
            for (size_t a = 0; a < 3; ++a)
                tooWide = tooWide || std::max(run[a + 3], box[a + 3]) - std::min(run[a], box[a]) > kRunExtent;
            if (inRun == kRunTriangles || tooWide) {
                boxes.push_back(run);
                inRun = 0;
            }
        }
        if (inRun == 0)
            run = box;
        for (size_t a = 0; a < 3; ++a) {
            run[a] = std::min(run[a], box[a]);
            run[a + 3] = std::max(run[a + 3], box[a + 3]);
        }
        ++inRun;
    }
    if (inRun != 0)
        boxes.push_back(run);
}

} // namespace qv
