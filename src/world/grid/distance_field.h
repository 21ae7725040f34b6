#pragma once

#include "world/grid/parallel_for.h"

#include <cstdint>
#include <vector>

namespace qv {

// One axis pass (0 rows, 1 columns) of the exact squared Euclidean distance transform over
// a width x height grid in place: a grid seeded with 0 on the wanted cells and 1e20
// elsewhere, passed by rows and then by columns, holds the squared distances. The lines are
// shared in equal runs among up to 16 threads (threads, the machine's count unless held
// lower), joined before it returns. A grid shorter than width x height is left alone.
void distanceTransformPass(std::vector<float>& grid, uint32_t width, uint32_t height, int axis,
                           unsigned threads = hardwareThreads());

// For every cell the distance in cells to the nearest set cell of the mask (0 on set
// cells; about 1e10 when no cell is set).
void distanceField(const std::vector<uint8_t>& mask, uint32_t width, uint32_t height, std::vector<float>& distances,
                   unsigned threads = hardwareThreads());

} // namespace qv
