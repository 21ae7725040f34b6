#pragma once
// The road network the city's ground shader draws: every street cut at its crossings into
// pieces that know how far the crossing street reaches into them, and every motorway and
// expressway stretch, listed per cell of a coarse grid by the pieces that may paint into it.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv {

struct CityPlan;

struct CityRoadNet {
    // Twelve values a piece: x0, z0, x1, z1 (map units), half width (metres), shader class,
    // 0, 0, start reach, end reach (metres), 0, 0.
    std::vector<float> pieces;
    float minX = 0;
    float minZ = 0;
    float cell = 256.0f; // map units
    uint32_t cols = 0;
    uint32_t rows = 0;
    std::vector<uint32_t> cellRanges; // a cell, row after row: first entry in cellPieces, count
    std::vector<uint32_t> cellPieces;

    bool operator==(const CityRoadNet&) const = default;
};

constexpr size_t kRoadPieceValues = 12;

// Shader classes of the pieces; design lines are drawn as their own class.
constexpr float kDesignLinePieceClass = 5;

// Builds the net from the plan's live streets (metres) and its design lines (map units);
// units is metres a map unit. A grid that would hold more than a few million cells (points
// far apart or not numbers) is left empty, with the pieces kept.
void buildCityRoadNet(const CityPlan& plan, float units, CityRoadNet& net, float cell = 256.0f);

} // namespace qv
