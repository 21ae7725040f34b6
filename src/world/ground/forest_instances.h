#pragma once
// The frame's tree instances: one a treed map cell within the forest range and in the title's
// view, ordered by distance level and by distance within a level.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace qv {

// x and z of the cell's centre (world units), the kind number and a share 0..1 fixed for it.
struct ForestInstance {
    float x = 0;
    float z = 0;
    float kind = 0;
    float share = 0;
};
static_assert(sizeof(ForestInstance) == 16);

constexpr size_t kForestLevels = 11;

struct ForestFrame {
    std::vector<ForestInstance> instances;
    uint32_t count = 0;
    std::array<uint32_t, kForestLevels> levelStart{};
    std::array<uint32_t, kForestLevels> levelCount{};
    // The cull's threads, cell by cell in the instances' order: (instance, placement in its
    // kind); threadStart[n] is the first of instance n's, threadStart[count] their number.
    std::vector<std::array<uint32_t, 2>> threads;
    std::vector<uint32_t> threadStart;
    // The blocks of 8 x 8 cells looked into: squared distance, column, row.
    struct Block {
        float squared = 0;
        int64_t column = 0;
        int64_t row = 0;
        bool within = false; // wholly inside the view
    };
    std::vector<Block> blocks;
    uint32_t blocksVisited = 0;
    uint32_t blocksCulled = 0;
    uint32_t cellsVisited = 0;
    uint32_t cellsWithoutKind = 0;
    uint32_t cellsWithoutPlacements = 0;
    uint32_t cellsBeyondRange = 0;
    uint32_t cellsCulled = 0;
    uint32_t fewestPlacements = std::numeric_limits<uint32_t>::max();
    uint32_t mostPlacements = 0;
    uint64_t totalPlacements = 0;
    uint32_t sparseKinds = 0; // instances whose kind has fewer than 400 placements

    // Empties the frame for the next, its lists keeping their room.
    void clear();
};

// The share of a world cell in [0, 1), fixed by its row and column: the hash that thins the
// forest's cells and turns the order of their placements, here and in the forest by ray.
float forestCellShare(int64_t column, int64_t row);

// The distance level of an instance d from the camera, with level distance t: the first L
// with d < t x 2^(L/2), at most 10.
uint32_t forestLevel(float distance, float levelDistance);

} // namespace qv
