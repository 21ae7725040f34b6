#include "designer_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace qv {
namespace {

using test::kFullChannel;
using test::titleFace;

// The motorway's deck from the cell's west border to its east border, at a height.
CityRoad motorway(float y = 0)
{
    return test::titleDeck(-500, 0, 500, 0, y, y);
}

// A face of four vertices in a plane of the tile, x0..x1 and z0..z1 at height y (y down).
void addLevelFace(TerrainKind& kind, float y, uint8_t raise, uint8_t cover, float x0 = -500, float x1 = 500,
                  float z0 = -500, float z1 = 500)
{
    const auto first = uint8_t(kind.vertices.size());
    for (const float z : {z0, z1})
        for (const float x : {x0, x1})
            kind.vertices.push_back({int16_t(x), int16_t(y), int16_t(z)});
    TerrainQuad quad;
    quad.corners = {first, uint8_t(first + 1), uint8_t(first + 2), uint8_t(first + 3)};
    quad.raise = raise;
    quad.cover = cover;
    kind.quads.push_back(quad);
}

// A textured upright face across x0..x1 at z, from height y0 up to y1 (y down), on a row.
void addUprightFace(TerrainKind& kind, float x0, float x1, float z, float y0, float y1, uint16_t row)
{
    const auto first = uint8_t(kind.vertices.size());
    for (const float y : {y1, y0})
        for (const float x : {x0, x1})
            kind.vertices.push_back({int16_t(x), int16_t(y), int16_t(z)});
    kind.quads.push_back(titleFace(first, 3, row));
}

// What stands on the cells of one letter of a map.
struct Cell {
    uint16_t tile = 0;     // the tile kind's number, 0 none
    bool cityKind = false; // the city names it
    float base = 0;
    std::vector<CityRoad> decks;
    bool bridge = false;
    uint8_t ground = 2; // its ground layer's code
};

// A terrain of cells of 1000 units at 0.1 m a unit (100 m cells) drawn by rows of letters.
// Tile kinds: 1 dry land, 2 water 5 m below the datum, 3 the title's bridge (water, two level
// girder faces 3 m apart, a red side), 4 water with a pylon rising 45 m (green) and a low blue
// face, 5 land 10 m up.
struct MotorwayGround : test::DesignerFixture {
    CityPlan plan;
    std::map<char, Cell> cells;

    MotorwayGround()
    {
        test::paintTitlePages(terrain);
        terrain.cell = 1000;
        TerrainKind land, water, bridge, pylon, high;
        addLevelFace(land, 0, kRaisePlain, kCoverBare);
        addLevelFace(water, 50, kRaisePlain, kCoverWater);
        bridge = water;
        addLevelFace(bridge, -200, kRaiseRaised, kCoverBare, -500, 500, -10, 10);
        addLevelFace(bridge, -170, kRaiseRaised, kCoverBare, -500, 500, -10, 10);
        addUprightFace(bridge, -500, 500, -20, -150, -200, 8);
        pylon = water;
        addUprightFace(pylon, -20, 20, 100, -200, -450, 9);
        addUprightFace(pylon, -300, 300, 200, -100, -150, 10);
        addLevelFace(high, -100, kRaisePlain, kCoverBare);
        terrain.kinds = {land, water, bridge, pylon, high};
        city.motorwayWidths = {30};
        cells['.'] = {2, false, 0, {}, false, 5};
        cells['L'] = {1, true, 0, {}, false, 2};
        cells['M'] = {1, true, 0, {motorway()}, false, 2};
        cells['W'] = {4, true, 0, {motorway()}, false, 5};
        cells['B'] = {3, true, 0, {motorway(), test::titleDeck(-500, 0, 500, 0, -200, -200, 12)}, true, 5};
        cells['H'] = {5, true, -100, {motorway(-100)}, false, 2};
        params.cellsPerTerrainCell = 2;
        designer.units = 0.1f;
        designer.plan = &plan;
    }

    // Lays the map: every letter its own city kind (when it has one), one ground layer texel
    // a kind.
    void draw(const std::vector<std::string>& rows)
    {
        terrain.grid_width = uint32_t(rows[0].size());
        terrain.grid_height = uint32_t(rows.size());
        std::map<char, uint16_t> codes;
        for (auto& [letter, cell] : cells) {
            if (!cell.cityKind) {
                codes[letter] = cell.tile;
                continue;
            }
            // Each city kind names a tile kind of its own, a copy of its cell's tile.
            terrain.kinds.push_back(terrain.kinds[cell.tile - 1]);
            const auto code = uint16_t(terrain.kinds.size());
            codes[letter] = code;
            CityKind kind;
            kind.kindNumber = code;
            kind.base = cell.base;
            kind.bridge = cell.bridge ? 1 : 0;
            kind.firstRoad = uint32_t(city.roads.size());
            kind.roadCount = uint32_t(cell.decks.size());
            city.roads.insert(city.roads.end(), cell.decks.begin(), cell.decks.end());
            city.kindMap.resize(code + 1, -1);
            city.kindMap[code] = int32_t(city.kinds.size());
            city.kinds.push_back(kind);
            city.rasters.insert(city.rasters.end(), {cell.ground, 0});
        }
        city.ground_res = 1;
        for (const std::string& row : rows)
            for (char c : row)
                terrain.map.push_back(codes.at(c));
    }

    // The level bytes of a line as one digit a point.
    std::string levels(size_t line = 0) const
    {
        std::string out;
        for (uint8_t f : plan.designLines[line].pointFlags)
            out += char('0' + f);
        return out;
    }
};

// The motorway of the first tests: west of a stretch of water crossed as the title's bridge
// (terrain columns 2 to 4, the bridge at 3), east of a gap of six cells the plan file's
// suspension bridge carries it over, onto land 10 m up.
const std::vector<std::string> kCrossingMap = {
    "LLLLLLLLL....LLLL",
    "MMWBWMMMLL...LHHH",
    "LLLLLLLLL....LLLL",
};

TEST(MotorwayPhaseTest, AMotorwayOverWaterAndASuspensionBridge)
{
    MotorwayGround f;
    f.city.suspensions = {{8200, 1500, 13800, 1500}};
    f.draw(kCrossingMap);
    f.designer.classifyCells();

    // Traced: 800 m west of the gap and 300 m east of it, joined over the bridge.
    EXPECT_EQ(f.plan.motorwayTrace, (MotorwayTrace{11, 2, 0, 1.1f}));
    EXPECT_EQ(f.plan.stats.linesJoinedOverBridges, 1u);
    EXPECT_EQ(f.plan.motorwayHalfWidth, 15);
    ASSERT_EQ(f.plan.designLines.size(), 1u);
    const DesignLine& line = f.plan.designLines[0];
    EXPECT_EQ(line.halfWidth, 15);
    EXPECT_FLOAT_EQ(line.length, 1700);

    // Every 25 m: 7 points raised on the approach, 14 over the water from the last point on
    // land at 175 m to the first at 500 m, 12 raised beyond, the bridge's 24 (20 m past the
    // line's end and its last point short of the other's), 13 at grade 10 m up.
    EXPECT_EQ(f.levels(), std::string(7, '3') + std::string(14, '4') + std::string(12, '3') + std::string(24, '2') +
                              std::string(13, '0'));
    ASSERT_EQ(line.points.size(), 70u * 3);
    for (size_t i = 7; i <= 20; ++i)
        EXPECT_FLOAT_EQ(line.points[3 * i + 2], -200) << i; // 20 m up: the title's deck over its water
    EXPECT_FLOAT_EQ(line.points[3 * 33], 8200);
    EXPECT_FLOAT_EQ(line.points[3 * 56], 13800);
    EXPECT_NEAR(line.points[3 * 56 + 2], -96.667, 1e-3); // the bridge's end at its line's own height

    // The crossing is measured on the title's bridge: its girder, one cell long, the pylon
    // cell past its end, the colours of its side, its pylons and their low faces.
    ASSERT_EQ(line.crossings.size(), 1u);
    const WaterCrossing& c = line.crossings[0];
    EXPECT_FLOAT_EQ(c.start, 175);
    EXPECT_FLOAT_EQ(c.end, 500);
    EXPECT_TRUE(c.deckFromTitle);
    EXPECT_FLOAT_EQ(c.deckDepth, 3);
    EXPECT_FLOAT_EQ(c.titleSpan, 100);
    EXPECT_TRUE(c.hasPylons);
    EXPECT_FLOAT_EQ(c.pylonWidth, 4);
    EXPECT_FLOAT_EQ(c.pylonOffset, 4);
    EXPECT_FLOAT_EQ(c.pylonHeight, 25);
    EXPECT_EQ(c.deckColour, (std::array<float, 3>{kFullChannel, 0, 0}));
    EXPECT_EQ(c.pylonColour, (std::array<float, 3>{0, kFullChannel, 0}));
    EXPECT_EQ(c.sideColour, (std::array<float, 3>{0, 0, kFullChannel}));
    // 325 m over piers at most 120 m apart.
    EXPECT_EQ(f.plan.stats.titleBridgeCrossings, 1u);
    EXPECT_EQ(f.plan.stats.waterPiers, 2u);
    EXPECT_EQ(f.plan.stats.plainGirders, 0u);

    ASSERT_EQ(f.designer.titleBridges.size(), 1u);
    const TitleBridgeCell& cell = f.designer.titleBridges[0];
    EXPECT_EQ(std::vector<float>({cell.x, cell.z, cell.deckTop, cell.waterLevel, cell.dirX, cell.dirZ}),
              std::vector<float>({3500, 1500, 200, -50, 1, 0}));
    EXPECT_FLOAT_EQ(cell.halfWidth, 60);
    EXPECT_EQ(std::vector<int32_t>({cell.column, cell.row}), std::vector<int32_t>({3, 1}));

    // Raised round the span: its approaches (0.8 m up to it at 4 per cent, 19.9 m down from
    // it) and 410 m more each way.
    ASSERT_EQ(f.designer.raisedStretches.size(), 1u);
    ASSERT_EQ(f.designer.raisedStretches[0].size(), 1u);
    EXPECT_NEAR(f.designer.raisedStretches[0][0].first, 820 - 0.833 - 410, 0.01);
    EXPECT_NEAR(f.designer.raisedStretches[0][0].second, 1380 + 19.9 + 410, 0.1);
    EXPECT_EQ(f.designer.motorwaySegments.size(), 69u);
}

TEST(MotorwayPhaseTest, ThePlansClassesIslandsAndBridgeEnds)
{
    // The crossing's map with the title's own bridge over water north of the motorway: ramps
    // up 6 m from the west bank and down to the middle island; water south of it too.
    MotorwayGround f;
    f.city.suspensions = {{8200, 1500, 13800, 1500}};
    f.cells['l'] = {1, true, 0, {test::titleDeck(-500, 0, 500, 0, 0, -60, 12)}, false, 2};
    f.cells['b'] = {2, true, 0, {test::titleDeck(-500, 0, 500, 0, -60, -60, 12)}, true, 5};
    f.cells['r'] = {1, true, 0, {test::titleDeck(-500, 0, 500, 0, -60, 0, 12)}, false, 2};
    f.draw({"LLlbrLLLL....LLLL", kCrossingMap[1], "LL...LLLL....LLLL"});
    f.designer.classifyCells();

    // Plan cells of 50 m, two terrain cells of margin round the map: land and water as the
    // ground layers say, and the corridor at the crossing's first pier. The islands: west of
    // the water, between the water and the suspension bridge, and beyond it.
    std::array<uint32_t, 11> histogram{};
    for (uint8_t c : f.plan.cellClass)
        ++histogram[c];
    EXPECT_EQ(histogram, (std::array<uint32_t, 11>{0, 130, 456, 0, 0, 0, 0, 0, 0, 2, 0}));
    std::vector<std::string> rows;
    const std::string glyphs = ".L~PTUBMpcr";
    for (uint32_t r = 4; r < 10; ++r) {
        std::string row;
        for (uint32_t c = 0; c < f.plan.columns; ++c)
            row += glyphs[f.plan.cellClass[r * f.plan.columns + c]];
        row += ' ';
        for (uint32_t c = 0; c < f.plan.columns; ++c)
            row += char('0' + f.plan.zones[r * f.plan.columns + c]);
        rows.push_back(row);
    }
    const std::vector<std::string> expected = {
        "~~~~LLLLLL~~LLLLLLLLLL~~~~~~~~LLLLLLLL~~~~ 000011111100222222222200000000333333330000",
        "~~~~LLLLLL~~LLLLLLLLLL~~~~~~~~LLLLLLLL~~~~ 000011111100222222222200000000333333330000",
        "~~~~LLLc~~~~~~LLLLLLLLLL~~~~~~LLLLLLLL~~~~ 000011100000002222222222000000333333330000",
        "~~~~LLLc~~~~~~LLLLLLLLLL~~~~~~LLLLLLLL~~~~ 000011100000002222222222000000333333330000",
        "~~~~LLLL~~~~~~LLLLLLLL~~~~~~~~LLLLLLLL~~~~ 000011110000002222222200000000333333330000",
        "~~~~LLLL~~~~~~LLLLLLLL~~~~~~~~LLLLLLLL~~~~ 000011110000002222222200000000333333330000",
    };
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(f.plan.zoneCount, 3u);

    // The bridge's two feet, 0.06 rise a metre on its ramps, each on its own island, with the
    // stubs the route step gives them: the west one meets water 205 m ahead, the east one
    // has its whole 250 m.
    const auto foot = [](float x, float dirX, int32_t zone, float stub, uint8_t endKind) {
        BridgeFoot end;
        end.stubLength = end.reach = stub;
        end.eligible = 1;
        end.endKind = endKind;
        end.x = x;
        end.z = 50;
        end.dirX = dirX;
        end.width = 12;
        end.rise = 0.06f;
        end.zone = zone;
        return end;
    };
    ASSERT_EQ(f.plan.bridgeFeet.size(), 2u);
    EXPECT_EQ(f.plan.bridgeFeet[0], foot(200, -1, 1, 175, uint8_t(PlanCell::water)));
    EXPECT_EQ(f.plan.bridgeFeet[1], foot(500, 1, 2, 250, 0));
}

TEST(MotorwayPhaseTest, APagesFileTooShortSkipsFacesAndSaysHowMany)
{
    // The bridge's side, the pylon and its low face all point past the pages' texels.
    MotorwayGround f;
    f.terrain.page_texels.resize(1000);
    f.draw(kCrossingMap);
    testing::internal::CaptureStdout();
    f.designer.classifyCells();
    const std::string log = testing::internal::GetCapturedStdout();

    EXPECT_EQ(f.designer.facesOffTexture, 3u);
    EXPECT_EQ(log, "[city] 3 faces of the title's bridges were passed over for their colours: their texels lie "
                   "outside pages.bin or palettes.bin\n");
    ASSERT_EQ(f.plan.designLines.size(), 2u);
    ASSERT_EQ(f.plan.designLines[0].crossings.size(), 1u);
    const WaterCrossing& c = f.plan.designLines[0].crossings[0];
    const std::array<float, 3> grey = {0.5f, 0.5f, 0.5f};
    EXPECT_EQ(c.deckColour, grey);
    EXPECT_EQ(c.pylonColour, grey);
    EXPECT_EQ(c.sideColour, grey);
    EXPECT_TRUE(c.hasPylons);
}

TEST(MotorwayPhaseTest, ALongerTitleBridgeSpacesThePiersWider)
{
    // Three bridge cells: a span of 300 m, so 325 m need no pier; the cell past its end is
    // plain land, so no pylons, and the low faces' colour is the deck's.
    MotorwayGround f;
    f.draw({"LLLLLLLL", "MMBBBMMM", "LLLLLLLL"});
    f.designer.classifyCells();

    ASSERT_EQ(f.plan.designLines.size(), 1u);
    ASSERT_EQ(f.plan.designLines[0].crossings.size(), 1u);
    const WaterCrossing& c = f.plan.designLines[0].crossings[0];
    EXPECT_FLOAT_EQ(c.titleSpan, 300);
    EXPECT_FALSE(c.hasPylons);
    EXPECT_EQ(c.sideColour, c.deckColour);
    EXPECT_EQ(f.plan.stats.waterPiers, 0u);
    EXPECT_EQ(f.designer.titleBridges.size(), 3u);
}

TEST(MotorwayPhaseTest, PiersStandAtMostASpanAndAFifthApart)
{
    // A kilometre of water (1025 m between the points on land) over a title's bridge of two
    // cells, 200 m: piers at most 240 m apart, so four.
    MotorwayGround f;
    f.draw({"MMWWWWBBWWWWMM"});
    f.designer.motorwayPhase();

    ASSERT_EQ(f.plan.designLines.size(), 1u);
    ASSERT_EQ(f.plan.designLines[0].crossings.size(), 1u);
    const WaterCrossing& c = f.plan.designLines[0].crossings[0];
    EXPECT_FLOAT_EQ(c.end - c.start, 1025);
    EXPECT_FLOAT_EQ(c.titleSpan, 200);
    EXPECT_EQ(f.plan.stats.waterPiers, 4u);
}

TEST(MotorwayPhaseTest, WaterWithoutTheTitlesBridgesIsNoCrossing)
{
    // Water without bridge kinds: no crossing, the heights smoothed over it. A bridge kind
    // whose tile has no water face is not one of the title's bridge cells.
    MotorwayGround f;
    f.cells['B'].tile = 1;
    f.draw({"MMWWWMMMB"});
    f.designer.motorwayPhase();

    ASSERT_EQ(f.plan.designLines.size(), 1u);
    EXPECT_TRUE(f.designer.titleBridges.empty());
    EXPECT_TRUE(f.plan.designLines[0].crossings.empty());
    EXPECT_EQ(f.levels(), std::string(37, '0'));
    EXPECT_EQ(f.plan.stats.titleBridgeCrossings, 0u);
}

TEST(MotorwayPhaseTest, NoKnownHeightLeavesTheSurfaceLift)
{
    // City kinds whose tiles the terrain lacks: every point stands off the map's ground.
    MotorwayGround f;
    f.cells['M'].tile = 9;
    f.terrain.kinds.resize(9); // the copy the city kind is drawn from, dropped below
    f.draw({"MMMM"});
    f.terrain.kinds.resize(5);
    f.designer.motorwayPhase();

    ASSERT_EQ(f.plan.designLines.size(), 1u);
    const std::vector<float>& p = f.plan.designLines[0].points;
    ASSERT_EQ(p.size(), 17u * 3);
    for (size_t i = 0; i < 17; ++i)
        EXPECT_FLOAT_EQ(p[3 * i + 2], -3) << i; // 0.3 m up
}

TEST(MotorwayPhaseTest, WithoutMotorwayWidthsNothingIsTraced)
{
    MotorwayGround f;
    f.city.motorwayWidths.clear();
    f.draw({"MMMM"});
    f.designer.motorwayPhase();
    EXPECT_TRUE(f.plan.designLines.empty());
    EXPECT_TRUE(f.designer.motorwaySegments.empty());
    EXPECT_EQ(f.plan.motorwayHalfWidth, 0);
    EXPECT_EQ(f.plan.motorwayTrace, MotorwayTrace{});
}

TEST(MotorwayPhaseTest, TheHalfWidthIsTheLengthWeightedMedian)
{
    // Two decks of 30 m, each half as long as one of 32 m: they reach half of all together.
    MotorwayGround f;
    f.city.motorwayWidths = {30, 32};
    f.cells['N'] = {1, true, 0, {test::titleDeck(-500, 0, 0, 0), test::titleDeck(0, 0, 500, 0)}, false, 2};
    f.cells['M'].decks = {test::titleDeck(-500, 0, 500, 0, 0, 0, 32)};
    f.draw({"NMM"});
    f.designer.motorwayPhase();
    EXPECT_EQ(f.plan.motorwayHalfWidth, 16);

    MotorwayGround g;
    g.city.motorwayWidths = {30, 32};
    g.cells['N'] = f.cells['N'];
    g.cells['M'].decks = {test::titleDeck(-500, 0, 500, 0, 0, 0, 32)};
    g.draw({"NM"});
    g.designer.motorwayPhase();
    EXPECT_EQ(g.plan.motorwayHalfWidth, 15);
}

TEST(MotorwayPhaseTest, SuspensionBridgesJoinTheEndsThatFaceThem)
{
    // At a metre a unit: lines from 0 to 2000 and 4000 to 6000 along z 500, 2 km apart.
    struct Case {
        const char* name;
        std::vector<float> bridge;
        size_t lines;
    };
    const std::vector<Case> cases = {
        {"facing ends", {2060, 500, 3000, 520, 3990, 500}, 1},
        {"1500 m from the near end", {3500, 500, 3990, 500}, 2},
        {"behind the line's end", {1900, 500, 3990, 500}, 2},
        {"the line points away", {2100, 500, 2600, 1500}, 2},
        {"one point", {2100, 500}, 2},
    };
    for (const Case& c : cases) {
        MotorwayGround f;
        f.designer.units = 1;
        f.city.suspensions = {c.bridge};
        f.draw({"MM..MM"});
        f.designer.motorwayPhase();
        EXPECT_EQ(f.plan.designLines.size(), c.lines) << c.name;
        EXPECT_EQ(f.plan.stats.linesJoinedOverBridges, 2 - c.lines) << c.name;
        if (c.lines != 1)
            continue;
        // The 60 m approach in three pieces, then the bridge's points; the 10 m approach at
        // its far end stays one piece.
        const std::vector<float>& p = f.plan.designLines[0].points;
        const std::string levels = f.levels();
        ASSERT_EQ(p.size(), levels.size() * 3);
        const size_t end = 80; // the first line's last point, after 80 pieces of 25 m
        EXPECT_EQ(std::vector<float>({p[3 * end], p[3 * end + 3], p[3 * end + 6], p[3 * end + 9]}),
                  std::vector<float>({2000, 2020, 2040, 2060}));
        EXPECT_EQ(levels.substr(end - 1, 5), "00002");
        const size_t far = levels.find_last_of('2');
        EXPECT_EQ(std::vector<float>({p[3 * far], p[3 * far + 3]}), std::vector<float>({3990, 4000}));
        EXPECT_EQ(levels.substr(far + 1), std::string(81, '0'));
    }
}

} // namespace
} // namespace qv
