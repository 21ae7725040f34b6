#pragma once
// The lamps a model program lights a point by, sorted into square cells over the ground
// (world x and z) so that one cell lookup finds every lamp that can reach the point: the
// frame's lamps, then the placed models' static emitters (whose rows and cells are kept
// between frames), then their moving ones. Every lamp has seven rows of light data; a lamp
// with a measured light table has the table's block after the last lamp's rows.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace qv {

struct LampTable;

// A lamp or an emitter as the grid reads it.
struct GridLamp {
    std::array<double, 3> position{}; // world units
    float reach = 0.0f;               // world units; 0 or less: left out
    std::array<float, 3> colour{};
    std::array<float, 3> facing{};
    float radius = 0.0f; // metres; above 0: a disc lit to its front
    std::array<float, 3> along{};
    float halfHeight = 0.0f;
    float kind = 0.0f;
    int32_t profile = -1; // into the frame's tables; outside them: none
    float profileUp = 1.0f;

    bool rectangular() const
    {
        return (along[0] != 0 || along[1] != 0 || along[2] != 0) && halfHeight > 0 && radius > 0;
    }
};

using LampRow = std::array<float, 4>;

// The static emitters' rows and cells, kept while their list, the light scale and the
// beam angle stay, and their cells while the cell size does.
struct StaticEmitterGrid {
    uint64_t key = 0;
    size_t count = 0;
    float lightScale = 0;
    float beamAngle = 0;
    std::vector<LampRow> rows;
    std::vector<std::array<double, 3>> positions;
    std::vector<float> reaches;
    std::array<double, 4> bounds{}; // least x, least z, greatest x, greatest z
    float cellSize = 0;
    std::array<int64_t, 2> originCell{};
    std::array<int64_t, 2> cellCounts{};
    std::vector<uint32_t> offsets;
    std::vector<uint32_t> counts;
    std::vector<float> index;
    uint32_t lampsAssumed = 0;
    uint32_t cellsHolding = 0;
    uint32_t mostInCell = 0;
    uint32_t builds = 0;
    uint32_t rebuilds = 0;
};

// What one build takes.
struct LampGridInputs {
    std::span<const GridLamp> lamps;
    std::array<double, 3> camera{};
    float lightScale = 1.0f;
    float reachCap = 0.0f; // 0: none
    std::span<const GridLamp> staticEmitters;
    float firstCellSize = 0.0f;
    float beamAngle = 0.0f; // degrees; negative: no lean
    std::span<const LampTable* const> profiles;
    uint64_t staticVersion = 0;
    std::span<const GridLamp> movingEmitters;
};

class LampGrid {
public:
    static constexpr int64_t mostCells = 65536;

    void build(const LampGridInputs& in, StaticEmitterGrid& cache);
    // Seven rows of a lamp at its offset from the camera.
    static void appendLampRows(std::vector<LampRow>& rows, const GridLamp& lamp, const std::array<float, 3>& offset,
                               float reach, float lightScale, float kind, float beamAngle, int32_t profileOffset,
                               const LampTable* profile);

    std::vector<LampRow> rows;
    std::vector<LampRow> cells; // first index, count, first emitter index, emitter count
    std::vector<float> index;   // padded to a multiple of four, four at least
    float originX = 0, originZ = 0;
    float cellSize = 0;
    uint32_t cellsX = 0, cellsZ = 0;
    struct Stats {
        uint32_t lamps = 0, lampEntries = 0, lampCells = 0, mostLamps = 0;
        uint32_t emitters = 0, emitterEntries = 0, emitterCells = 0, mostEmitters = 0;
        uint32_t profileLamps = 0, profiles = 0, staticBuilds = 0, staticRebuilds = 0, moving = 0;
    } stats;
};

} // namespace qv
