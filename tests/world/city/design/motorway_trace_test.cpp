#include "designer_fixture.h"
#include "world/city/plan/city_plan.h"
#include "world/city/plan/city_set.h"
#include "world/city/plan/motorway_trace.h"
#include "world/terrain/terrain_set.h"

#include <cmath>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace qv {
namespace {

// A deck from the cell's west border to its east border.
CityRoad eastWest(float z = 0)
{
    return test::titleDeck(-500, z, 500, z);
}

// A map of cells of 1000 units at 0.1 m a unit (100 m cells), drawn by rows of letters: '.'
// holds no kind, any other letter the city kind given its decks under that letter.
struct TraceMap {
    TerrainSet terrain;
    CitySet city;
    CityPlan plan;
    RoadSection section;
    std::map<char, std::vector<CityRoad>> decks;

    TraceMap()
    {
        terrain.cell = 1000;
        city.motorwayWidths = {30};
        decks['E'] = {eastWest()};
    }

    void trace(const std::vector<std::string>& rows)
    {
        terrain.grid_width = uint32_t(rows[0].size());
        terrain.grid_height = uint32_t(rows.size());
        std::map<char, uint16_t> codes;
        city.kindMap = {-1};
        for (const auto& [letter, roads] : decks) {
            CityKind kind;
            kind.kindNumber = uint32_t(city.kinds.size() + 1);
            kind.firstRoad = uint32_t(city.roads.size());
            kind.roadCount = uint32_t(roads.size());
            city.roads.insert(city.roads.end(), roads.begin(), roads.end());
            codes[letter] = uint16_t(kind.kindNumber);
            city.kindMap.push_back(int32_t(city.kinds.size()));
            city.kinds.push_back(kind);
        }
        for (const std::string& row : rows)
            for (char c : row)
                terrain.map.push_back(c == '.' ? 0 : codes.at(c));
        traceMotorway(terrain, city, section, 0.1f, plan);
    }

    // The lines' points as (x, z) pairs, rounded to whole map units.
    std::vector<std::vector<int>> plane() const
    {
        std::vector<std::vector<int>> out;
        for (const DesignLine& line : plan.designLines) {
            out.emplace_back();
            for (size_t i = 0; i < line.points.size(); i += 3)
                out.back().insert(out.back().end(),
                                  {int(std::lround(line.points[i])), int(std::lround(line.points[i + 1]))});
        }
        return out;
    }
};

TEST(MotorwayTraceTest, AStraightMotorwayAcrossThreeCells)
{
    TraceMap f;
    f.terrain.origin_x = 1;
    f.section.lane_m = 3.5f;
    f.trace({"EEE"});

    ASSERT_EQ(f.plan.designLines.size(), 1u);
    const DesignLine& line = f.plan.designLines[0];
    EXPECT_EQ(line.points, std::vector<float>({1000, 500, 0, 4000, 500, 0}));
    EXPECT_FLOAT_EQ(line.length, 300);
    EXPECT_TRUE(line.pointFlags.empty());
    EXPECT_TRUE(line.crossings.empty());
    EXPECT_EQ(line.halfWidth, 0);
    EXPECT_EQ(line.section, f.section);
    EXPECT_EQ(f.plan.motorwayTrace.pieces, 3u);
    EXPECT_EQ(f.plan.motorwayTrace.lines, 1u);
    EXPECT_EQ(f.plan.motorwayTrace.joins, 0);
    EXPECT_FLOAT_EQ(f.plan.motorwayTrace.km, 0.3f);
}

TEST(MotorwayTraceTest, DeckWidthsMatchWithinSixCentimetres)
{
    struct Case {
        float width;
        uint32_t pieces;
        uint32_t lines;
    };
    for (const Case& c : {Case{30.05f, 3, 1}, Case{30.07f, 0, 7}}) {
        TraceMap f;
        f.decks['E'] = {test::titleDeck(-500, 0, 500, 0, 0, 0, c.width)};
        f.plan.motorwayTrace.lines = 7;
        f.plan.motorwayTrace.km = 2;
        f.plan.designLines.resize(3);
        f.trace({"EEE"});
        EXPECT_EQ(f.plan.motorwayTrace.pieces, c.pieces) << c.width;
        EXPECT_EQ(f.plan.motorwayTrace.lines, c.lines) << c.width;
        EXPECT_EQ(f.plan.designLines.size(), c.pieces == 0 ? 0u : 1u) << c.width;
        EXPECT_FLOAT_EQ(f.plan.motorwayTrace.km, c.pieces == 0 ? 2 : 2.3f) << c.width;
    }
}

TEST(MotorwayTraceTest, HeightsComeFromTheNearestDeckSmoothedAtTheEnds)
{
    // Each cell's deck climbs 10 m: points every 33 m take the decks' heights, and the ends
    // take the mean of five heights with the end's own counted three times.
    TraceMap f;
    f.decks['A'] = {test::titleDeck(-500, 0, 500, 0, 0, -100)};
    f.decks['B'] = {test::titleDeck(-500, 0, 500, 0, -100, -200)};
    f.decks['C'] = {test::titleDeck(-500, 0, 500, 0, -200, -300)};
    f.trace({"ABC"});

    ASSERT_EQ(f.plan.designLines.size(), 1u);
    const std::vector<float>& p = f.plan.designLines[0].points;
    ASSERT_EQ(p.size(), 6u);
    EXPECT_NEAR(p[2], -20, 1e-3);
    EXPECT_NEAR(p[5], -280, 1e-3);
}

TEST(MotorwayTraceTest, DeadEndsAndCellsWithOneBorder)
{
    struct Case {
        const char* name;
        CityRoad last;
        std::vector<int> points;
    };
    const std::vector<Case> cases = {
        // Border points on one side and an inner end: the line runs to that end.
        {"a dead end", test::titleDeck(-500, 0, 0, 0), {0, 500, 2500, 500}},
        // Border points on one side only: the cell takes no part.
        {"one border", test::titleDeck(-500, -200, -500, 200), {0, 500, 2000, 500}},
    };
    for (const Case& c : cases) {
        TraceMap f;
        f.decks['L'] = {c.last};
        f.trace({"EEL"});
        EXPECT_EQ(f.plan.motorwayTrace.pieces, 3u) << c.name;
        EXPECT_EQ(f.plane(), std::vector<std::vector<int>>({c.points})) << c.name;
    }
}

TEST(MotorwayTraceTest, AJunctionEndsItsChainsAndTheStraightestPairJoins)
{
    // Three arms meet in the middle cell: a star to the centroid of their border points at
    // (1500, 1667). The west and east arms face each other across it and join; the south arm
    // keeps its own line, though its end touches the joined one.
    TraceMap f;
    f.decks['J'] = {test::titleDeck(-500, 0, 0, 0), test::titleDeck(500, 0, 0, 0), test::titleDeck(0, 500, 0, 0)};
    f.decks['S'] = {test::titleDeck(0, -500, 0, 500)};
    f.trace({"...", "EJE", ".S.", ".S."});

    EXPECT_EQ(f.plan.motorwayTrace.pieces, 7u);
    EXPECT_EQ(f.plan.motorwayTrace.joins, 1);
    EXPECT_EQ(f.plan.motorwayTrace.lines, 2u);
    ASSERT_EQ(f.plan.designLines.size(), 2u);
    // The joined line runs from the west edge to the east, its corner at the star cut round.
    const std::vector<int> joined = f.plane()[0];
    ASSERT_GE(joined.size(), 6u);
    EXPECT_EQ(std::vector<int>(joined.begin(), joined.begin() + 2), std::vector<int>({0, 1500}));
    EXPECT_EQ(std::vector<int>(joined.end() - 2, joined.end()), std::vector<int>({3000, 1500}));
    EXPECT_GT(f.plan.designLines[0].length, 300);
    EXPECT_LT(f.plan.designLines[0].length, 100 + 2 * std::hypot(50.0, 50.0 / 3) + 100);
    EXPECT_EQ(f.plane()[1], std::vector<int>({1500, 1667, 1500, 4000}));
}

TEST(MotorwayTraceTest, ARingClosesOnItsFirstPoint)
{
    TraceMap f;
    f.decks['a'] = {test::titleDeck(500, 0, 0, 500)};
    f.decks['b'] = {test::titleDeck(-500, 0, 0, 500)};
    f.decks['c'] = {test::titleDeck(0, -500, 500, 0)};
    f.decks['d'] = {test::titleDeck(0, -500, -500, 0)};
    f.trace({"ab", "cd"});

    ASSERT_EQ(f.plan.designLines.size(), 1u);
    const std::vector<float>& p = f.plan.designLines[0].points;
    ASSERT_GE(p.size(), 9u);
    EXPECT_EQ(p[0], 1000);
    EXPECT_EQ(p[1], 500);
    EXPECT_EQ(p[p.size() - 3], 1000);
    EXPECT_EQ(p[p.size() - 2], 500);
    EXPECT_EQ(f.plan.motorwayTrace.joins, 0);
}

TEST(MotorwayTraceTest, ChainsJoinAcrossGapsThatRunAlongBothEnds)
{
    // The third cell's deck starts 4 m on and 8 m or 5.7 m aside of where the first two end:
    // a gap of 8.9 m must run along both ends and does not; one of 7 m is not asked to.
    struct Case {
        float aside;
        int32_t joins;
        size_t lines;
    };
    for (const Case& c : {Case{80, 0, 2}, Case{57, 1, 1}}) {
        TraceMap f;
        f.decks['b'] = {test::titleDeck(-460, c.aside, 500, 0)};
        f.trace({"EEbEE"});
        EXPECT_EQ(f.plan.motorwayTrace.joins, c.joins) << c.aside;
        EXPECT_EQ(f.plan.designLines.size(), c.lines) << c.aside;
    }
}

TEST(MotorwayTraceTest, ShortChainsAreDroppedEvenWhenJoined)
{
    // Two lines of 200 m a cell apart join into one of 500 m.
    for (const float minLength : {450.0f, 550.0f}) {
        TraceMap f;
        f.section.minLength = minLength;
        f.trace({"EE.EE"});
        EXPECT_EQ(f.plan.motorwayTrace.pieces, 4u) << minLength;
        EXPECT_EQ(f.plan.motorwayTrace.joins, 1) << minLength;
        EXPECT_EQ(f.plan.designLines.size(), minLength < 500 ? 1u : 0u) << minLength;
    }
}

TEST(MotorwayTraceTest, ALineAlongALongerOneIsDropped)
{
    // A line of 400 m along the first row's south border and one of 300 m in the second row,
    // 10 m or 13 m away.
    struct Case {
        float z;
        size_t lines;
        float km;
    };
    for (const Case& c : {Case{-450, 1, 0.4f}, Case{-420, 2, 0.7f}}) {
        TraceMap f;
        f.decks['N'] = {eastWest(450)};
        f.decks['S'] = {eastWest(c.z)};
        f.trace({"NNNN", "SSS."});
        EXPECT_EQ(f.plan.designLines.size(), c.lines) << c.z;
        EXPECT_EQ(f.plan.motorwayTrace.lines, c.lines) << c.z;
        EXPECT_NEAR(f.plan.motorwayTrace.km, c.km, 1e-5) << c.z;
        EXPECT_FLOAT_EQ(f.plan.designLines[0].length, 400) << c.z;
    }
}

TEST(MotorwayTraceTest, NearestDeckHeight)
{
    const std::vector<DeckPiece> decks = {
        {0, 0, -10, 100, 0, -20, 30, 0},
        {0, 50, -30, 100, 50, -40, 30, 0},
        {0, 100, -50, 100, 100, -60, 30, 0},
    };
    EXPECT_EQ(nearestDeckHeight({}, 5, 5), 0);
    EXPECT_FLOAT_EQ(nearestDeckHeight(decks, 50, 10), -15);
    EXPECT_FLOAT_EQ(nearestDeckHeight(decks, 150, 45), -40);   // past its end, held to it
    EXPECT_FLOAT_EQ(nearestDeckHeight(decks, 25, 25), -12.5f); // the first of two as near
}

} // namespace
} // namespace qv
