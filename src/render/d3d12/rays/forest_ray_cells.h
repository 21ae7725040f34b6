#pragma once
// The forest by ray's choice of cells: once a console frame, the ground cells whose trees
// could stand in a model's way (near a model, or between a model and the sun), nearest
// first, at most a limit of them, as the cell list the foliage kernel reads.

#include <array>
#include <cstdint>
#include <vector>

namespace qv {

struct TerrainGround;
struct TerrainSet;

// The forest and world values the choice reads.
struct ForestRayWorld {
    const TerrainSet* grid = nullptr;      // the cell grid, its kinds as the cell records
    const TerrainGround* forest = nullptr; // the kinds' placement ranges, overrides, height grids
    bool forestReady = false;
    float forestTop = 0;                // the forest's highest ground altitude over all cells
    std::array<float, 3> sun{0, -1, 0}; // unit vector toward the sun, y down
    float canopyHeight = 0;
    float reliefAllowance = 0;
    float treeAllowance = 0;
};

struct ForestRayPick {
    std::vector<float> cells; // four floats a cell: centre x, centre z, kind, share (forestCellShare)
    uint32_t candidates = 0;  // cells taken before the limit
    uint32_t near = 0;        // cells taken by the near test
};

inline constexpr uint32_t kForestRayCellLimit = 512;

// The cell's lowest and highest ground from its record (its kind's lowest and highest
// vertex), widened by the ground's per-cell grids when they have the grid's size.
void forestCellTop(const TerrainSet& grid, const TerrainGround& forest, int32_t column, int32_t row, uint32_t record,
                   float& lowest, float& highest);

// Spheres are (x, y, z, r) about the eye, y down; the eye in world units, y down.
void pickForestRayCells(const ForestRayWorld& world, const std::array<float, 4>* spheres, uint32_t sphereCount,
                        const std::array<float, 3>& eye, float nearRadius, uint32_t limit, float shadowReach,
                        ForestRayPick& out);

} // namespace qv
