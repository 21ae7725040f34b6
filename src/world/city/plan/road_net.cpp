#include "world/city/plan/road_net.h"

#include "world/city/plan/city_plan.h"
#include "world/city/plan/ranked_crossings.h"
#include "world/city/plan/segment_grid.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace qv {

namespace {

constexpr float kCrossingCell = 96; // metres: the bucket grid that finds the crossings
constexpr float kCrossingPad = 10;  // metres round the streets' bounds
constexpr float kShortestPiece = 1e-4f;
constexpr float kHalfDiagonal = 0.7072f; // a little more than half a cell's diagonal
constexpr float kPaintMargin = 6;        // metres the shader may paint beyond a half width
constexpr float kDesignLineVerge = 1.5f; // metres beside a design line's walls
constexpr uint8_t kTunnel = 6;
// A grid over points this far apart (or over values that are no numbers) is not made.
constexpr double kMostNetCells = double(1u << 24);

// By street kind: 0 arterial, 1 quay, 2 edge, 3 collector, 4 local, 5 ring, 6 country, 7 motorway.
constexpr std::array<float, 8> kShaderClass = {2, 1, 0, 1, 0, 1, 4, 3};

float shaderClassOf(uint8_t kind)
{
    return kind < kShaderClass.size() ? kShaderClass[kind] : 0;
}

void emitPiece(CityRoadNet& net, float x0, float z0, float x1, float z1, float halfWidth, float shaderClass,
               float startReach, float endReach)
{
    net.pieces.insert(net.pieces.end(), {x0, z0, x1, z1, halfWidth, shaderClass, 0, 0, startReach, endReach, 0, 0});
}

// Cuts every street segment at its crossings with other streets' segments.
void addStreetPieces(const CityPlan& plan, float units, CityRoadNet& net)
{
    std::vector<CrossingRecord> segments;
    float minX = std::numeric_limits<float>::max(), minZ = minX, maxX = -minX, maxZ = -minX;
    for (size_t s = 0; s < plan.streets.size(); ++s) {
        const StreetLine& street = plan.streets[s];
        if (!street.live)
            continue;
        for (size_t k = 0; k + 3 < street.points.size(); k += 2) {
            const CrossingRecord seg{street.points[k], street.points[k + 1], street.points[k + 2], street.points[k + 3],
                                     uint32_t(s)};
            minX = std::min({minX, seg.x0, seg.x1});
            maxX = std::max({maxX, seg.x0, seg.x1});
            minZ = std::min({minZ, seg.z0, seg.z1});
            maxZ = std::max({maxZ, seg.z0, seg.z1});
            segments.push_back(seg);
        }
    }
    if (segments.empty())
        return;
    SegmentGrid grid;
    grid.reset(minX - kCrossingPad, minZ - kCrossingPad, maxX + kCrossingPad, maxZ + kCrossingPad, kCrossingCell);
    if (!grid.cells.empty())
        for (size_t i = 0; i < segments.size(); ++i) {
            const CrossingRecord& seg = segments[i];
            grid.add(seg.x0, seg.z0, seg.x1, seg.z1, uint32_t(i), 0);
        }
    std::vector<std::pair<float, float>> crossings;
    for (const CrossingRecord& s : segments) {
        const StreetLine& street = plan.streets[s.line];
        crossings.clear();
        if (!grid.cells.empty())
            rankedCrossings(grid, segments, plan.streets, s, street.kind, {s.x0, s.z0, s.x1, s.z1}, crossings);
        std::stable_sort(crossings.begin(), crossings.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        const float halfWidth = street.width * 0.5f, shaderClass = shaderClassOf(street.kind);
        const auto piece = [&](float a, float b, float startReach, float endReach) {
            emitPiece(net, (s.x0 + (s.x1 - s.x0) * a) / units, (s.z0 + (s.z1 - s.z0) * a) / units,
                      (s.x0 + (s.x1 - s.x0) * b) / units, (s.z0 + (s.z1 - s.z0) * b) / units, halfWidth, shaderClass,
                      startReach, endReach);
        };
        float from = 0, fromReach = 0;
        for (const auto& [t, reach] : crossings) {
            if (t - from >= kShortestPiece)
                piece(from, t, fromReach, reach);
            from = t;
            fromReach = reach;
        }
        if (1 - from >= kShortestPiece)
            piece(from, 1, fromReach, 0);
    }
}

void addDesignLinePieces(const CityPlan& plan, CityRoadNet& net)
{
    for (const DesignLine& line : plan.designLines) {
        const size_t points = line.points.size() / 3;
        const float halfWidth = sectionHalfWidthWithWall(line.section) + kDesignLineVerge;
        const bool levels = line.pointFlags.size() == points;
        for (size_t k = 0; k + 1 < points; ++k) {
            if (levels && line.pointFlags[k] == kTunnel && line.pointFlags[k + 1] == kTunnel)
                continue; // a stretch in a tunnel is not drawn on the ground
            emitPiece(net, line.points[3 * k], line.points[3 * k + 1], line.points[3 * k + 3], line.points[3 * k + 4],
                      halfWidth, kDesignLinePieceClass, 0, 0);
        }
    }
}

float pieceValue(const CityRoadNet& net, size_t piece, size_t value)
{
    return net.pieces[piece * kRoadPieceValues + value];
}

// Lists every piece in the cells it can paint into.
void binPieces(CityRoadNet& net, float units)
{
    const size_t count = net.pieces.size() / kRoadPieceValues;
    float minX = std::numeric_limits<float>::max(), minZ = minX, maxX = -minX, maxZ = -minX;
    for (size_t p = 0; p < count; ++p) {
        minX = std::min({minX, pieceValue(net, p, 0), pieceValue(net, p, 2)});
        maxX = std::max({maxX, pieceValue(net, p, 0), pieceValue(net, p, 2)});
        minZ = std::min({minZ, pieceValue(net, p, 1), pieceValue(net, p, 3)});
        maxZ = std::max({maxZ, pieceValue(net, p, 1), pieceValue(net, p, 3)});
    }
    const float cell = net.cell;
    const double cols = std::trunc((double(maxX) - (double(minX) - cell)) / cell) + 2;
    const double rows = std::trunc((double(maxZ) - (double(minZ) - cell)) / cell) + 2;
    if (!(cols >= 1 && rows >= 1 && cols * rows <= kMostNetCells))
        return;
    net.minX = minX - cell;
    net.minZ = minZ - cell;
    net.cols = uint32_t(cols);
    net.rows = uint32_t(rows);
    std::vector<std::vector<uint32_t>> lists(size_t(net.cols) * net.rows);
    const auto clampIndex = [](float value, uint32_t last) {
        if (!(value >= 0))
            return uint32_t(0);
        return value >= float(last) ? last : uint32_t(value);
    };
    for (size_t p = 0; p < count; ++p) {
        const float x0 = pieceValue(net, p, 0), z0 = pieceValue(net, p, 1);
        const float x1 = pieceValue(net, p, 2), z1 = pieceValue(net, p, 3);
        const float d = (pieceValue(net, p, 4) + kPaintMargin) / units;
        const float reach = d + cell * kHalfDiagonal;
        const uint32_t c0 = clampIndex(std::trunc((std::min(x0, x1) - d - net.minX) / cell), net.cols - 1);
        const uint32_t c1 = clampIndex(std::trunc((std::max(x0, x1) + d - net.minX) / cell), net.cols - 1);
        const uint32_t r0 = clampIndex(std::trunc((std::min(z0, z1) - d - net.minZ) / cell), net.rows - 1);
        const uint32_t r1 = clampIndex(std::trunc((std::max(z0, z1) + d - net.minZ) / cell), net.rows - 1);
        for (uint32_t r = r0; r <= r1; ++r)
            for (uint32_t c = c0; c <= c1; ++c) {
                const float cx = net.minX + (float(c) + 0.5f) * cell, cz = net.minZ + (float(r) + 0.5f) * cell;
                if (nearestOnSegment(cx, cz, x0, z0, x1, z1).distance <= reach)
                    lists[size_t(r) * net.cols + c].push_back(uint32_t(p));
            }
    }
    net.cellRanges.reserve(lists.size() * 2);
    for (const std::vector<uint32_t>& list : lists) {
        net.cellRanges.push_back(uint32_t(net.cellPieces.size()));
        net.cellRanges.push_back(uint32_t(list.size()));
        net.cellPieces.insert(net.cellPieces.end(), list.begin(), list.end());
    }
}

} // namespace

void buildCityRoadNet(const CityPlan& plan, float units, CityRoadNet& net, float cell)
{
    net = CityRoadNet{};
    net.cell = cell;
    addStreetPieces(plan, units, net);
    addDesignLinePieces(plan, net);
    if (!net.pieces.empty())
        binPieces(net, units);
}

} // namespace qv
