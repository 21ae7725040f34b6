// What the ground holds at a point, on a 4 x 4 cell ground made here, and the absent line.
#include "render/reports/ground_at_point.h"

#include "render/reports/small_ground.h"
#include "world/city/plan/city_set.h"
#include "world/ground/terrain_stage.h"
#include "world/terrain/terrain_ground.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(GroundAtPointTest, TheCellItsKindAndTheMapsThere)
{
    TerrainStage stage{TerrainStageTasks{}};
    EXPECT_EQ(groundAtPointReport(nullptr, 0, 0), "no ground loaded\n");
    EXPECT_EQ(groundAtPointReport(&stage, 0, 0), "no ground loaded\n");
    test::makeSmallGround(stage);
    stage.ground->built = false;
    EXPECT_EQ(groundAtPointReport(&stage, 0, 0), "no ground loaded\n");
    stage.ground->built = true;

    const struct {
        float x, z;
        const char* answer;
    } cases[] = {
        {50, 150,
         "ground at 50 150: cell 2 3, tile kind 2 (flags 13: built ground water own pavement), cover urban; pavement "
         "35, ground 40 units up; city kind -1, designed cell kind -1; town open -1.00 here, -1.00 at the cell's "
         "centre; city edge presence -1.00; the rim's rule does not apply; texel 17 34 51; forest map density 1.00 "
         "rock 0.00 clearing 0.20 water 0.40; bare map bare 0.00 band 1.00 relief's land 0.00 hill 0.00\n"},
        {-150, -150,
         "ground at -150 -150: cell 0 0, tile kind 0 (flags 0:), cover vegetation; pavement 0, ground 0 units up; "
         "city kind -1, designed cell kind -1; town open -1.00 here, -1.00 at the cell's centre; city edge presence "
         "-1.00; the rim's rule does not apply; texel 0 0 0; forest map density 0.00 rock 0.00 clearing 0.00 water "
         "0.00; bare map bare 0.00 band 0.00 relief's land 0.00 hill 0.00\n"},
        // The floor of a small negative fraction is -1: left of and above the first cell.
        {-200.5f, 0, "off the map\n"},
        {0, -200.5f, "off the map\n"},
        {200, 0, "off the map\n"},
        {0, 400, "off the map\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(groundAtPointReport(&stage, c.x, c.z), c.answer) << c.x << " " << c.z;
}

TEST(GroundAtPointTest, TheTileModelsFacesOverThePoint)
{
    TerrainStage stage{TerrainStageTasks{}};
    test::makeSmallGround(stage);
    TerrainGround& g = *stage.ground;
    // Kind 2: a drawn face 30 units up over the cell's centre, one 12 up 6 units off to the side
    // (within the 5 units' margin of the point 2 units away), a dropped one 50 up, and one far off;
    // the higher drawn face gives the top.
    const auto face = [&g](float x, float y, float z, float tag) {
        for (int corner = 0; corner < 3; ++corner) {
            std::array<float, 12> vertex{};
            vertex[0] = x + (corner == 1 ? 4.0f : 0.0f);
            vertex[1] = y;
            vertex[2] = z + (corner == 2 ? 4.0f : 0.0f);
            vertex[11] = tag;
            g.buildingVertices.insert(g.buildingVertices.end(), vertex.begin(), vertex.end());
        }
    };
    face(-2, -30, -2, 0);
    face(6, -12, 0, 3);
    face(-2, -50, -2, 2);
    face(40, -80, 40, 0);
    g.buildingRanges = {{0, 0}, {0, 12}};
    // The cell (2, 3) has its centre at 50, 150.
    const std::string line = "  the tile's faces over it: 2 drawn (top 30 units up), 1 dropped (top 50 units up)\n";
    EXPECT_TRUE(groundAtPointReport(&stage, 52, 150).ends_with(line)) << groundAtPointReport(&stage, 52, 150);
    g.buildingRanges[1] = {0, 2}; // fewer than three vertices: no face
    EXPECT_TRUE(groundAtPointReport(&stage, 52, 150)
                    .ends_with("  the tile's faces over it: 0 drawn (top 0 units up), 0 dropped (top 0 units up)\n"));
    // A kind of 0 writes no faces line.
    EXPECT_EQ(groundAtPointReport(&stage, -150, -150).find("faces"), std::string::npos);
}

TEST(GroundAtPointTest, TheCitysBuildingsWithin25Metres)
{
    TerrainStage stage{TerrainStageTasks{}};
    test::makeSmallGround(stage);
    auto city = std::make_unique<CitySet>();
    city->units = 0.5f; // metres a unit: 25 m is 50 units
    city->kindMap = {-1, -1, 0};
    city->kinds.resize(1);
    city->kinds[0].buildingCount = 11;
    CityBuilding near;
    near.halfWidth = 8;
    near.halfDepth = 4;
    near.height = 20;
    near.style = 3;
    city->buildings.assign(11, near);
    city->buildings[0].x = 200; // 200 units along x from the point: past 8 + 50
    city->buildings[1].halfWidth = 0;
    city->buildings[2].z = 53; // across its axis: 53 is within 4 + 50
    stage.city = std::move(city);
    const std::string text = groundAtPointReport(&stage, 50, 150);
    const std::string expected = "city kind 0, designed cell kind -1;";
    EXPECT_NE(text.find(expected), std::string::npos) << text;
    std::string buildings = "  title kind's building 1: style 3, 0 x 4 m, 10 m high (taken off)\n";
    for (unsigned i = 2; i < 9; ++i)
        buildings += "  title kind's building " + std::to_string(i) + ": style 3, 8 x 4 m, 10 m high\n";
    EXPECT_TRUE(text.ends_with("hill 0.00\n" + buildings)) << text;

    stage.city->cellKind.assign(16, -1);
    stage.city->cellKind[3 * 4 + 2] = 0;
    stage.city->kinds[0].buildingCount = 1;
    EXPECT_TRUE(groundAtPointReport(&stage, 50, 150).ends_with("  no building of the city's within 25 m\n"));
    stage.city->kinds[0].buildingCount = 0;
    EXPECT_TRUE(groundAtPointReport(&stage, 50, 150).ends_with("  no building of the city's within 25 m\n"));
}

TEST(GroundAtPointTest, TheTownsBufferAndTheCitysEdgeAndTheRimsRule)
{
    TerrainStage stage{TerrainStageTasks{}};
    test::makeSmallGround(stage);
    // The open mask at two texels a cell: the point 20, 120 lies in texel (4, 6), its cell's
    // centre in (5, 7).
    stage.ground->forestTexelsPerCell = 2;
    stage.border.meadowAcross = stage.border.meadowDown = 8;
    stage.border.meadow.assign(64, 0);
    stage.border.meadow[6 * 8 + 4] = 51;
    stage.border.meadow[7 * 8 + 5] = 204;
    // The city's edge field from -100, -200 at two texels a cell: the point in texel (2, 6).
    GroundMeadow& edge = stage.meadow;
    edge.originX = -100;
    edge.originZ = -200;
    edge.zoneTexelsPerUnit = 0.02f;
    edge.zoneAcross = edge.zoneDown = 8;
    edge.urban.assign(128, 0);
    edge.urban[(6 * 8 + 2) * 2] = 153;
    edge.urban[(6 * 8 + 2) * 2 + 1] = 255; // the intensity, not read
    const auto part = [&stage](float x, float z) {
        const std::string text = groundAtPointReport(&stage, x, z);
        const size_t from = text.find("; town open ");
        return text.substr(from, text.find("; texel ") - from);
    };
    EXPECT_EQ(part(20, 120), "; town open 0.20 here, 0.80 at the cell's centre; city edge presence 0.60; the rim's "
                             "rule does not apply");
    // With a city whose kinds leave the cell's kind out, the built ground the buffer holds
    // open is taken for grass; off the edge field the presence reads none.
    auto city = std::make_unique<CitySet>();
    city->kindMap = {-1, -1, -1};
    stage.city = std::move(city);
    EXPECT_EQ(part(20, 120), "; town open 0.20 here, 0.80 at the cell's centre; city edge presence 0.60; the rim's "
                             "rule takes its made ground for grass");
    EXPECT_EQ(part(-150, -150), "; town open 0.00 here, 0.00 at the cell's centre; city edge presence -1.00; the "
                                "rim's rule does not apply");
    stage.border.meadow[7 * 8 + 5] = 127; // not above half open
    EXPECT_EQ(part(20, 120), "; town open 0.20 here, 0.50 at the cell's centre; city edge presence 0.60; the rim's "
                             "rule does not apply");
}

TEST(GroundAtPointTest, TheAbsentLineTakesAGivenReasonEvenWhenEmpty)
{
    EXPECT_EQ(noneLine("projection", "nothing knows where the picture plane is", nullptr),
              "  projection: none - nothing knows where the picture plane is\n");
    EXPECT_EQ(noneLine("projection", "nothing knows where the picture plane is", "the pass said so"),
              "  projection: none - the pass said so\n");
    EXPECT_EQ(noneLine("sun", "no light", ""), "  sun: none - \n");
}

} // namespace
} // namespace qv
