#include "world/terrain/feature_distance.h"
#include "world/terrain/land_use.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

LandUse readText(const std::string& text)
{
    test::TempFolder folder("land_use");
    folder.write("landuse.txt", text);
    LandUse use;
    EXPECT_TRUE(readLandUse(folder.root().string(), use));
    return use;
}

// One line read alone: the first error it gives, empty when it enters the record.
std::string lineError(const std::string& line)
{
    const LandUse use = readText(line + "\n");
    return use.firstError;
}

TEST(LandUseTest, EachBadLineGivesItsSentence)
{
    const struct {
        const char* line;
        const char* error; // "" when the line is good
    } cases[] = {
        {"road 6 0 0 10 0", ""},
        {"road 0 0 0 10 0", "a road with no width"},
        {"road 6 0 0 10", "road wants a width and then pairs of x z"},
        {"town 0 0 10 0 10 10", ""},
        {"water 0 0 10 0", "a polygon wants at least three pairs of x z"},
        {"site 30 5 5", ""},
        {"site 30 5 5 ground meadow", ""},
        {"site 30 5 5 ground grass", "ground is `art` or `meadow`"},
        {"site 30 5 5 core -1", "core wants a radius in metres"},
        {"site 0 5 5", "a site with no margin"},
        {"site 30 5", "site wants a margin and then a point, a segment or a polygon of x z"},
        {"track gravel 8 0 0 10 0 fade 20", ""},
        {"track asphalt 8 0 0 10 0", "a track's surface is `gravel`"},
        {"track gravel 0 0 0 10 0", "a track with no width"},
        {"track gravel 8 0 0 fade -2", "wants metres"},
        {"ring gravel 8 0 0 40", ""},
        {"ring gravel 8 0 0", "ring wants a surface, a width, x z and a radius"},
        {"ring gravel 8 0 0 0", "a ring with no width or no radius"},
        {"plan apron.png 0 0 100 50 dust", ""},
        {"plan apron.png 0 0 0 50", "plan wants a file and its frame, x0 z0 x1 z1"},
        {"plan apron.png 0 0 100 50 lawn yard", "lawn is `infield` or `park`"},
        {"plan apron.png 0 0 100 50 concrete -1", "wants a multiplier, 0 or more"},
        {"plan apron.png 0 0 100 50 meadow 1.5", "wants a share, 0 to 1"},
        {"runway 40 0 0 1000 0 shoulder 10 pad 60", ""},
        {"taxiway 3 0 0 100 0 shoulder 10 pad 60", "a word that is not a number"},
        {"taxiway 0 0 0 100 0 leadoff", ""},
        {"street 0 0 0 100 0", "runway, taxiway and street want a width in metres and two ends, x z x z"},
        {"runway 40 5 5 5 5", "runway, taxiway and street want a width in metres and two ends, x z x z"},
        {"turn 10 0 0 50 10 369", ""},
        {"turn 10 0 0 50 10 370",
         "turn wants a width, a centre x z, a radius in metres and two angles, the second the greater"},
        {"turn 10 0 0 50 10 200 street plain leadoff", ""},
        {"turn 10 0 0 50 10 200 leadoff street", "a word that is not a number"},
        {"source traced", ""},
        {"source", "source wants `traced` or `authored`"},
        {"source drawn", "source is `traced` or `authored`"},
        {"forest 1 2 3",
         "not one of road, town, water, site, track, ring, plan, runway, taxiway, street, turn, source"},
        {"forest dense", "a word that is not a number"},
        {"road 6 0 0 10 inf", "a word that is not a number"},
        {"road 6 0 0 10 0x", "a word that is not a number"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lineError(c.line), c.error[0] ? std::string("line 1: ") + c.error : "") << c.line;
}

TEST(LandUseTest, ReadsEveryKindOfLineIntoItsRecord)
{
    const LandUse use = readText(
        "# a made-up airfield\n"
        "source traced\r\n"
        "road 6 0 0 100 0 100 50\n"
        "town 0 0 10 0 10 10\n"
        "water 20 20 30 20 30 30 # a pond\n"
        "site 30 5 5 ground meadow core 12\n"
        "track gravel 8 0 0 10 0 fade 20\n"
        "ring gravel 8 1 2 40\n"
        "plan apron.png 0 0 100 50 wear tyres.png lawn infield concrete 1.2 overgrown 0.5 dust\n"
        "runway 40 0 0 1000 0 shoulder 10 pad 60 hold 90\n"
        "taxiway 3 0 0 100 0 leadoff\n"
        "street 7 0 0 0 100 plain\n"
        "turn 10 0 0 50 10 200 street plain leadoff\n"
        "\n"
        "bogus 1\n"
        "road 0 0 0 1 1\n");
    EXPECT_TRUE(use.read);
    EXPECT_TRUE(use.traced);
    EXPECT_EQ(use.errors, 2);
    EXPECT_EQ(use.firstError,
              "line 15: not one of road, town, water, site, track, ring, plan, runway, taxiway, street, turn, source");
    ASSERT_EQ(use.roads.size(), 1u);
    EXPECT_EQ(use.roads[0].points, (std::vector<float>{0, 0, 100, 0, 100, 50}));
    ASSERT_EQ(use.towns.size(), 1u);
    ASSERT_EQ(use.water.size(), 1u);
    ASSERT_EQ(use.sites.size(), 1u);
    EXPECT_TRUE(use.sites[0].meadowGround);
    EXPECT_EQ(use.sites[0].core, 12);
    ASSERT_EQ(use.tracks.size(), 2u);
    EXPECT_EQ(use.tracks[0].fade, 20);
    EXPECT_TRUE(use.tracks[1].ring);
    EXPECT_EQ(use.tracks[1].radius, 40);
    EXPECT_EQ(use.tracks[1].points, (std::vector<float>{1, 2}));
    ASSERT_EQ(use.plans.size(), 1u);
    const LandPlan& plan = use.plans[0];
    EXPECT_EQ(plan.file, "apron.png");
    EXPECT_EQ(plan.wear, "tyres.png");
    EXPECT_TRUE(plan.dust);
    EXPECT_TRUE(plan.infield);
    EXPECT_FLOAT_EQ(plan.concrete, 1.2f);
    EXPECT_EQ(plan.asphalt, 1);
    EXPECT_EQ(plan.overgrown, 0.5f);
    ASSERT_EQ(use.ways.size(), 4u);
    EXPECT_EQ(use.ways[0].kind, 0);
    EXPECT_EQ(use.ways[0].shoulder, 10);
    EXPECT_EQ(use.ways[0].pad, 60);
    EXPECT_EQ(use.ways[0].hold, 90);
    EXPECT_TRUE(use.ways[1].leadoff);
    EXPECT_EQ(use.ways[1].kind, 1);
    EXPECT_TRUE(use.ways[2].street);
    EXPECT_TRUE(use.ways[2].plain);
    EXPECT_FALSE(use.ways[2].leadoff);
    EXPECT_EQ(use.ways[3].kind, 2);
    EXPECT_TRUE(use.ways[3].street && use.ways[3].plain && use.ways[3].leadoff);
    EXPECT_EQ(use.ways[3].radius, 50);
    EXPECT_EQ(use.ways[3].angle1, 200);
}

TEST(LandUseTest, TheWaysStopAtTheirLimit)
{
    std::string text;
    for (size_t i = 0; i <= kMaxWays; ++i)
        text += "taxiway 3 0 " + std::to_string(i) + " 100 0\n";
    const LandUse use = readText(text);
    EXPECT_EQ(use.ways.size(), kMaxWays);
    EXPECT_EQ(use.errors, 1);
    EXPECT_EQ(use.firstError, "line 256: more runways and taxiways than the ground draws (kMaxWays)");
}

TEST(LandUseTest, AFileThatCannotBeOpenedIsNoLandUse)
{
    test::TempFolder folder;
    LandUse use;
    use.errors = 3;
    EXPECT_FALSE(readLandUse(folder.root().string(), use));
    EXPECT_TRUE(use.path.empty());
    EXPECT_EQ(use.errors, 0);
    EXPECT_FALSE(use.read);
    EXPECT_EQ(use.firstError, "");
    // A folder where the file should be is no file either, and is said to be none.
    std::filesystem::create_directory(folder.root() / "landuse.txt");
    EXPECT_FALSE(readLandUse(folder.root().string(), use));
    EXPECT_NE(use.firstError.find("landuse.txt"), std::string::npos) << use.firstError;
}

TEST(LandUseTest, RastersRoadsTownsAndWater)
{
    // Two cells of 100 units, 4 mask cells a cell, 1 metre a unit.
    const RasterFrame frame{8, 8, 4, 100, 0, 0, 1};
    LandUse use;
    // A road of 2 m, narrower than a mask cell (25 m), along z = 110: it still marks the row
    // whose centres lie within half a cell of its line.
    use.roads.push_back({2, {0, 110, 200, 110}});
    use.towns.push_back({0, 0, 50, 0, 50, 50, 0, 50});
    use.water.push_back({100, 100, 150});
    std::vector<uint8_t> roads, towns, water;
    use.rasterise(frame, &roads, &towns, &water);
    ASSERT_EQ(roads.size(), 64u);
    for (uint32_t j = 0; j < 8; ++j)
        for (uint32_t i = 0; i < 8; ++i) {
            const size_t at = j * 8 + i;
            EXPECT_EQ(roads[at], j == 4 ? 1 : 0) << i << "," << j;
            EXPECT_EQ(towns[at], i < 2 && j < 2 ? 1 : 0) << i << "," << j;
        }
    EXPECT_EQ(std::count(water.begin(), water.end(), 1), 0); // a polygon of fewer than three points
}

TEST(LandUseTest, ASiteMeasuresFromItsShape)
{
    const LandSite point{10, 0, false, {0, 0}};
    const LandSite segment{10, 0, false, {0, 0, 10, 0}};
    const LandSite square{10, 0, false, {0, 0, 10, 0, 10, 10, 0, 10}};
    const LandSite none{10, 0, false, {}};
    EXPECT_FLOAT_EQ(point.distanceTo(3, 4), 5);
    EXPECT_FLOAT_EQ(segment.distanceTo(5, 3), 3);
    EXPECT_FLOAT_EQ(segment.distanceTo(13, 4), 5);
    EXPECT_EQ(square.distanceTo(5, 5), 0);
    EXPECT_FLOAT_EQ(square.distanceTo(13, 5), 3);
    EXPECT_EQ(none.distanceTo(1, 1), 1e30f);
}

} // namespace
} // namespace qv
