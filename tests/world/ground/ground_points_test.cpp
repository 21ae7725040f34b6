#include "world/ground/ground_points.h"

#include "world/terrain/structure_set.h"
#include "world/terrain/terrain_ground.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace qv {
namespace {

using Element = std::array<float, 4>;

TerrainGround groundWithCells()
{
    TerrainGround ground;
    ground.buildingCells = {{10, 20, 2, 0}, {30, 40, 1, 0}, {50, 60, 2, 0x800005}};
    return ground;
}

StructureSet setWithPlacements()
{
    StructureSet set;
    set.placements.resize(2);
    set.placements[0].x = 100;
    set.placements[0].z = 200;
    set.placements[0].alt = 8;
    set.placements[1].x = -300;
    set.placements[1].z = 400;
    set.placements[1].alt = 16;
    return set;
}

TEST(GroundPointsTest, TheGroundsBuildingsByKindThenTheStructurePointsByLevelInRuns)
{
    const TerrainGround ground = groundWithCells();
    const StructureSet set = setWithPlacements();
    // Cell 7 and placement 5 name nothing and are left out.
    const std::vector<uint32_t> indices = {2, 0, 7, 1};
    const std::vector<StructureLod> points = {{1, 1, 0.25f, true},
                                              {0, 0, 0.0f, false},
                                              {1, 0, 0.25f, false},
                                              {5, 0, 0.0f, false}};
    GroundPoints out;
    buildGroundPoints(&ground, 4, indices, &set, points, out);

    EXPECT_EQ(out.firstPartCount, 3u);
    EXPECT_EQ(out.count, 6u);
    const std::vector<Element> expected = {
        {30, 40, 1, 0},           // kind 1 first
        {10, 20, 2, 0},           // then kind 2, by cell
        {50, 60, 2, 0x800005},    // its mask of the structures standing in for its quads
        {100, 200, 5.0f, -8},     // level 0 after the ground's four kinds, drawn whole
        {-300, 400, 5.125f, -16}, // level 0 fading out: a quarter of the way, halved
        {-300, 400, 6.625f, -16}, // level 1 fading in: in the upper half
    };
    EXPECT_EQ(out.elements, expected);
    ASSERT_EQ(out.runs.size(), 2u);
    EXPECT_EQ(out.runs[0].first, 3u);
    EXPECT_EQ(out.runs[0].count, 2u);
    EXPECT_EQ(out.runs[0].group, 0u);
    EXPECT_EQ(out.runs[1].first, 5u);
    EXPECT_EQ(out.runs[1].count, 1u);
    EXPECT_EQ(out.runs[1].group, 1u);
}

TEST(GroundPointsTest, ACrossFadesShareIsClampedIntoItsHalf)
{
    const StructureSet set = setWithPlacements();
    struct Case {
        float fade;
        bool second;
        float fraction;
    };
    const Case cases[] = {
        {0.0f, false, 0.0f},   {-1.0f, false, 0.0f},  {0.5f, false, 0.25f},
        {1.0f, false, 0.499f}, {0.0f, true, 0.5005f}, {2.0f, true, 0.999f},
    };
    for (const Case& c : cases) {
        GroundPoints out;
        buildGroundPoints(nullptr, 0, {}, &set, {{0, 3, c.fade, c.second}}, out);
        ASSERT_EQ(out.count, 1u);
        EXPECT_FLOAT_EQ(out.elements[0][2], 4.0f + c.fraction) << "fade " << c.fade << " second " << c.second;
    }
}

TEST(GroundPointsTest, WithoutAStructureSetOrAnythingInViewTheArrayKeepsOneElement)
{
    const TerrainGround ground = groundWithCells();
    GroundPoints out;
    buildGroundPoints(&ground, 4, {1}, nullptr, {{0, 0, 0.0f, false}}, out);
    EXPECT_EQ(out.count, 1u);
    EXPECT_EQ(out.firstPartCount, 1u);
    EXPECT_TRUE(out.runs.empty());
    EXPECT_EQ(out.elements, (std::vector<Element>{{30, 40, 1, 0}}));

    buildGroundPoints(nullptr, 0, {0, 1}, nullptr, {}, out);
    EXPECT_EQ(out.count, 0u);
    EXPECT_EQ(out.elements, (std::vector<Element>{{0, 0, 0, 0}}));
}

} // namespace
} // namespace qv
