#include "world/city/plan/road_net.h"

#include "world/city/plan/city_plan.h"
#include "world/city/plan/segment_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace qv {
namespace {

StreetLine street(std::vector<float> points, uint8_t kind, float width)
{
    StreetLine line;
    line.points = std::move(points);
    line.kind = kind;
    line.width = width;
    line.live = true;
    return line;
}

// A piece's ends, half width, class and reaches.
struct Piece {
    float x0, z0, x1, z1, halfWidth, shaderClass, startReach, endReach;
};

// The pieces alike to a few thousandths of a metre (the cut points are floats).
testing::AssertionResult samePieces(const std::vector<Piece>& got, const std::vector<Piece>& want)
{
    if (got.size() != want.size())
        return testing::AssertionFailure() << got.size() << " pieces, not " << want.size();
    for (size_t i = 0; i < got.size(); ++i) {
        const auto values = [](const Piece& p) {
            return std::array<float, 8>{p.x0, p.z0, p.x1, p.z1, p.halfWidth, p.shaderClass, p.startReach, p.endReach};
        };
        const std::array<float, 8> a = values(got[i]), b = values(want[i]);
        for (size_t k = 0; k < a.size(); ++k)
            if (std::fabs(a[k] - b[k]) > 0.003f)
                return testing::AssertionFailure()
                       << "piece " << i << " value " << k << " is " << a[k] << ", not " << b[k];
    }
    return testing::AssertionSuccess();
}

std::vector<Piece> piecesOf(const CityRoadNet& net)
{
    std::vector<Piece> pieces;
    for (size_t i = 0; i + kRoadPieceValues <= net.pieces.size(); i += kRoadPieceValues) {
        const float* p = &net.pieces[i];
        EXPECT_EQ(p[6], 0);
        EXPECT_EQ(p[11], 0);
        pieces.push_back({p[0], p[1], p[2], p[3], p[4], p[5], p[8], p[9]});
    }
    return pieces;
}

TEST(CityRoadNetTest, AnEmptyPlanGivesAnEmptyNet)
{
    CityPlan plan;
    plan.streets.push_back(street({0, 0, 10, 0}, 4, 6));
    plan.streets.back().live = false;
    CityRoadNet net;
    net.pieces = {1};
    buildCityRoadNet(plan, 0.5f, net);
    EXPECT_TRUE(net.pieces.empty());
    EXPECT_EQ(net.cols, 0u);
    EXPECT_EQ(net.rows, 0u);
    EXPECT_EQ(net.cell, 256);
}

TEST(CityRoadNetTest, StreetsAreCutAtTheirCrossings)
{
    struct Case {
        const char* name;
        std::vector<StreetLine> streets;
        std::vector<Piece> pieces;
    };
    const std::vector<Case> cases = {
        {"two locals",
         {street({0, 10, 20, 10}, 4, 6), street({10, 0, 10, 20}, 4, 8)},
         {{0, 5, 5, 5, 3, 0, 0, 4}, {5, 5, 10, 5, 3, 0, 4, 0}, {5, 0, 5, 5, 4, 0, 0, 3}, {5, 5, 5, 10, 4, 0, 3, 0}}},
        {"a local meets an arterial",
         {street({0, 10, 20, 10}, 4, 6), street({10, 0, 10, 20}, 0, 14)},
         {{0, 5, 5, 5, 3, 0, 0, 7}, {5, 5, 10, 5, 3, 0, 7, 0}, {5, 0, 5, 5, 7, 2, 0, 0}, {5, 5, 5, 10, 7, 2, 0, 0}}},
        {"a street's own segments",
         {street({0, 0, 10, 0, 10, 10, 0, 0}, 3, 10)},
         {{0, 0, 5, 0, 5, 1, 0, 0}, {5, 0, 5, 5, 5, 1, 0, 0}, {5, 5, 0, 0, 5, 1, 0, 0}}},
        {"crossings closer than a ten-thousandth",
         {street({0, 0, 1000, 0}, 4, 6), street({500, -1, 500, 1}, 4, 8), street({500.05f, -1, 500.05f, 1}, 6, 10)},
         {{0, 0, 250, 0, 3, 0, 0, 4},
          {250.025f, 0, 500, 0, 3, 0, 5, 0},
          {250, -0.5f, 250, 0, 4, 0, 0, 3},
          {250, 0, 250, 0.5f, 4, 0, 3, 0},
          {250.025f, -0.5f, 250.025f, 0, 5, 4, 0, 0},
          {250.025f, 0, 250.025f, 0.5f, 5, 4, 0, 0}}},
    };
    for (const Case& c : cases) {
        CityPlan plan;
        plan.streets = c.streets;
        CityRoadNet net;
        buildCityRoadNet(plan, 2, net);
        EXPECT_TRUE(samePieces(piecesOf(net), c.pieces)) << c.name;
    }
}

TEST(CityRoadNetTest, DesignLinesLeaveTheirTunnelsOut)
{
    CityPlan plan;
    DesignLine line;
    line.points = {0, 0, -1, 100, 0, -1, 200, 0, -1, 300, 0, -1};
    line.pointFlags = {0, 6, 6, 0};
    plan.designLines.push_back(line);
    CityRoadNet net;
    buildCityRoadNet(plan, 0.25f, net);
    const float half = sectionHalfWidthWithWall(RoadSection{}) + 1.5f;
    EXPECT_TRUE(samePieces(piecesOf(net), {{0, 0, 100, 0, half, 5, 0, 0}, {200, 0, 300, 0, half, 5, 0, 0}}));
    plan.designLines[0].pointFlags.pop_back(); // no longer a byte a point: every stretch is drawn
    buildCityRoadNet(plan, 0.25f, net);
    EXPECT_EQ(net.pieces.size(), 3 * kRoadPieceValues);
}

// Every cell of a piece's box widened by its half width and margin whose centre lies within
// the reach of the piece lists it, in piece order, and no other cell does.
TEST(CityRoadNetTest, CellsListThePiecesThatMayPaintThem)
{
    CityPlan plan;
    for (int i = 0; i < 30; ++i) {
        const float a = float(i) * 97.0f;
        plan.streets.push_back(street({a, a * 0.5f, a + 700, 900 - a}, uint8_t(i % 8), 6 + float(i % 5)));
    }
    const float units = 0.5f;
    CityRoadNet net;
    buildCityRoadNet(plan, units, net);
    const size_t pieces = net.pieces.size() / kRoadPieceValues;
    ASSERT_GT(pieces, 30u);
    ASSERT_EQ(net.cellRanges.size(), size_t(net.cols) * net.rows * 2);
    for (uint32_t r = 0; r < net.rows; ++r)
        for (uint32_t c = 0; c < net.cols; ++c) {
            const size_t cell = size_t(r) * net.cols + c;
            std::vector<uint32_t> want;
            const float cx = net.minX + (float(c) + 0.5f) * net.cell, cz = net.minZ + (float(r) + 0.5f) * net.cell;
            for (uint32_t p = 0; p < pieces; ++p) {
                const float* v = &net.pieces[p * kRoadPieceValues];
                const float d = (v[4] + 6) / units;
                const auto index = [&](float value, float origin) { return std::trunc((value - origin) / net.cell); };
                const bool inBox = float(c) >= index(std::min(v[0], v[2]) - d, net.minX) &&
                                   float(c) <= index(std::max(v[0], v[2]) + d, net.minX) &&
                                   float(r) >= index(std::min(v[1], v[3]) - d, net.minZ) &&
                                   float(r) <= index(std::max(v[1], v[3]) + d, net.minZ);
                const SegmentPoint near = nearestOnSegment(cx, cz, v[0], v[1], v[2], v[3]);
                if (inBox && near.distance <= d + net.cell * 0.7072f)
                    want.push_back(p);
            }
            const std::vector<uint32_t> got(net.cellPieces.begin() + net.cellRanges[2 * cell],
                                            net.cellPieces.begin() + net.cellRanges[2 * cell] +
                                                net.cellRanges[2 * cell + 1]);
            EXPECT_EQ(got, want) << c << " " << r;
        }
}

TEST(CityRoadNetTest, FarApartPointsKeepTheirPiecesWithoutAGrid)
{
    CityPlan plan;
    plan.streets.push_back(street({-1e30f, 0, 1e30f, 0}, 4, 6));
    CityRoadNet net;
    buildCityRoadNet(plan, 1, net);
    EXPECT_EQ(net.pieces.size(), kRoadPieceValues);
    EXPECT_EQ(net.cols, 0u);
    EXPECT_TRUE(net.cellRanges.empty());
}

} // namespace
} // namespace qv
