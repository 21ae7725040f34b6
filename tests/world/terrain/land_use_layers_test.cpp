#include "world/terrain/land_use_layers.h"

#include "formats/png_writer.h"
#include "temp_folder.h"
#include "world/terrain/feature_distance.h"
#include "world/terrain/land_use.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace qv {
namespace {

// Four cells of 100 units in a row of two, eight nodes a cell.
const NodeGrid kGrid{8, 16, 16, 100, 0, 0};

uint8_t zoneByteAt(float n)
{
    return uint8_t(std::clamp(std::floor((0.5 + n / 256.0) * 255 + 0.5), 0.0, 255.0));
}

TEST(SiteZonesTest, APointSiteNeedsACoreRadius)
{
    LandUse use;
    use.sites.push_back({30, 0, false, {50, 50}});
    LandUseLayers layers;
    buildSiteZones(use, kGrid, layers, 0.2028f);
    EXPECT_EQ(layers.siteCount, 1u);
    EXPECT_EQ(layers.zoneBrickCount, 0u);
    EXPECT_TRUE(std::all_of(layers.zoneIndex.begin(), layers.zoneIndex.end(), [](uint16_t i) { return i == 0; }));

    // With a core of 10 m at 0.2028 m a unit the edge of the zone lies 49.3 units out.
    const float core = 10 / 0.2028f;
    const std::vector<float> point = {0, 0};
    const SiteShape zone{point, core, boxOf(point).widened(128 + core)};
    EXPECT_EQ(zoneByteAt(siteDistance({&zone, 1}, 49.3f, 0)), 128);
    EXPECT_EQ(zoneByteAt(siteDistance({&zone, 1}, 177.4f, 0)), 0);
    EXPECT_EQ(siteDistance({&zone, 1}, 1000, 0), -128); // outside its box
}

TEST(SiteZonesTest, CellsInsideOutsideAndOnTheEdge)
{
    // A square site over most of the map: cell (0, 0) lies deep inside it, cell (1, 1) is
    // crossed by its edge, and a far grid cell keeps no zone.
    const NodeGrid grid{8, 48, 8, 300, 0, 0};
    LandUse use;
    use.sites.push_back({30, 0, false, {-1000, -1000, 450, -1000, 450, 1000, -1000, 1000}});
    LandUseLayers layers;
    buildSiteZones(use, grid, layers, 1);
    ASSERT_EQ(layers.zoneIndex.size(), 6u);
    EXPECT_EQ(layers.zoneIndex[0], kZoneInside);
    EXPECT_EQ(layers.zoneIndex[1], 1u);
    EXPECT_EQ(layers.zoneIndex[2], 0u);
    EXPECT_EQ(layers.zoneIndex[5], 0u);
    EXPECT_EQ(layers.zoneBrickCount, 1u);
    // The one brick has an empty second behind it.
    ASSERT_EQ(layers.zoneBricks.size(), 2u * kZoneBrickSide * kZoneBrickSide);
    EXPECT_TRUE(std::all_of(layers.zoneBricks.begin() + kZoneBrickSide * kZoneBrickSide, layers.zoneBricks.end(),
                            [](uint8_t b) { return b == 0; }));
    // Texel (row 33, column 33) of the brick lies at x = 300 + 32.5 x 300 / 64 = 452.3, 2.3
    // outside the edge.
    EXPECT_EQ(layers.zoneBricks[33 * kZoneBrickSide + 33], zoneByteAt(450 - (300 + 32.5f * 300 / 64)));
}

TEST(TrackBricksTest, ATrackReachesFourHalfWidths)
{
    LandUse use;
    use.tracks.push_back({0, false, 8, 0, 0, {0, 50, 1000, 50}});
    LandUseLayers layers;
    const NodeGrid grid{8, 8, 16, 100, 0, 0}; // one column of cells, two rows
    // Open land: a track shows only where the border keeps the forest off.
    buildTracks(use, grid, layers, 0.2028f, 0, std::vector<uint8_t>(8 * 16, 0));
    EXPECT_EQ(layers.tracks, 1u);
    // Half width 19.72 units: it reaches 78.9 units from its line, into both cells.
    ASSERT_EQ(layers.trackBrickCount, 2u);
    EXPECT_EQ(layers.cellMarks[0] & kMarkTrackBrick, 1u);
    EXPECT_EQ(layers.cellMarks[1] & kMarkTrackBrick, 2u);
    const auto texel = [&](uint32_t brick, uint32_t a, uint32_t j) {
        return &layers.trackBricks[((size_t(brick) * kTrackBrickSide + a) * kTrackBrickSide + j) * 2];
    };
    // On its line (z = 50: row 128.5 of the first brick) the distance is 0 and it shows whole.
    EXPECT_LE(texel(0, 129, 100)[0], 1);
    EXPECT_EQ(texel(0, 129, 100)[1], 255);
    // 78.9 units away and more it draws nothing.
    const float reach = 4 * 4 / 0.2028f;
    const uint32_t row = uint32_t(std::ceil((50 + reach - 100) * 256 / 100 + 0.5f)) + 1;
    EXPECT_EQ(texel(1, row, 100)[0], 255);
}

TEST(TrackBricksTest, OneBrickGetsASecondThatDrawsNothing)
{
    LandUse use;
    use.tracks.push_back({0, true, 4, 20, 0, {50, 50}}); // a ring inside one cell
    LandUseLayers layers;
    const NodeGrid grid{8, 8, 8, 100, 0, 0};
    buildTracks(use, grid, layers, 1, 0, std::vector<uint8_t>(8 * 8, 0));
    ASSERT_EQ(layers.trackBrickCount, 1u);
    const size_t brick = size_t(kTrackBrickSide) * kTrackBrickSide * 2;
    ASSERT_EQ(layers.trackBricks.size(), 2 * brick);
    for (size_t k = brick; k < 2 * brick; k += 2)
        ASSERT_TRUE(layers.trackBricks[k] == 255 && layers.trackBricks[k + 1] == 0) << k;
    // On the ring, 20 units from its centre, it draws.
    const uint8_t* onRing = &layers.trackBricks[(size_t(128) * kTrackBrickSide + 128 + 51) * 2];
    EXPECT_LT(onRing[0], 16);
    EXPECT_EQ(onRing[1], 255);
}

TEST(TrackBricksTest, ATrackUnderFullForestIsNotDrawn)
{
    LandUse use;
    use.tracks.push_back({0, false, 8, 0, 0, {0, 50, 1000, 50}});
    LandUseLayers layers;
    const NodeGrid grid{8, 8, 16, 100, 0, 0};
    buildTracks(use, grid, layers, 0.2028f, 0, std::vector<uint8_t>(8 * 16, 255));
    EXPECT_EQ(layers.trackBrickCount, 0u);
    EXPECT_TRUE(layers.trackBricks.empty());
}

TEST(TrackBricksTest, AMeadowSiteHidesTheArtWhereNoOtherSiteReaches)
{
    LandUse use;
    use.sites.push_back({10, 0, true, {50, 50}});
    use.sites.push_back({10, 100 * 0.5f, false, {150, 50}}); // a core of 50 m reaching into cell 1
    LandUseLayers layers;
    buildTracks(use, kGrid, layers, 1, 0, {});
    EXPECT_EQ(layers.meadowGroundSites, 1u);
    // The meadow site's box (1.5 margins round (50, 50)) lies in cell 0 alone; the other
    // site's core box covers the cells of column 1.
    EXPECT_EQ(layers.cellMarks[0] & kMarkArtHidden, kMarkArtHidden);
    EXPECT_EQ(layers.cellMarks[1] & kMarkArtHidden, 0u);
    EXPECT_EQ(layers.artHiddenCells, 1u);

    // The same meadow site under the other's core box hides nothing.
    use.sites[1].points = {60, 50};
    buildTracks(use, kGrid, layers, 1, 0, {});
    EXPECT_EQ(layers.artHiddenCells, 0u);
}

TEST(PlanTonesTest, ThreeTonesOfTheirOwnAtMost)
{
    LandUseLayers layers;
    const auto plan = [](float concrete) {
        LandPlan p;
        p.file = "p" + std::to_string(int(concrete * 10)) + ".png";
        p.concrete = concrete;
        return p;
    };
    EXPECT_EQ(registerPlanTone(layers, plan(1)), 0u); // the plan's own colours
    EXPECT_EQ(registerPlanTone(layers, plan(1.1f)), 1u);
    EXPECT_EQ(registerPlanTone(layers, plan(1.2f)), 2u);
    EXPECT_EQ(registerPlanTone(layers, plan(1.3f)), 3u);
    EXPECT_TRUE(layers.note.empty());
    EXPECT_EQ(registerPlanTone(layers, plan(1.4f)), 0u);
    EXPECT_EQ(layers.note, "p14.png: more than three plans with tones of their own, its colours left as they are");
    EXPECT_EQ(registerPlanTone(layers, plan(1.1f)), 1u);
    EXPECT_EQ(layers.planTones.size(), 12u);
}

class GroundPicturesTest : public testing::Test {
protected:
    // A picture of w x h pixels all of one RGBA colour.
    void writePicture(const std::string& name, uint32_t w, uint32_t h, std::array<uint8_t, 4> rgba)
    {
        std::vector<uint8_t> pixels;
        for (uint32_t i = 0; i < w * h; ++i)
            pixels.insert(pixels.end(), rgba.begin(), rgba.end());
        std::string png;
        ASSERT_TRUE(encodePng(pixels.data(), w, h, 4, true, png));
        folder_.write(name, png);
    }

    LandUseLayers lay(const LandUse& use)
    {
        LandUseLayers layers;
        buildTracks(use, kGrid, layers, 1, 0, {});
        readGroundPictures(use, folder_.root().string(), kGrid, layers, 1);
        listPlanWays(use, kGrid, layers, 1);
        return layers;
    }

    static LandPlan planOver(const std::string& file, float x0, float z0, float x1, float z1)
    {
        LandPlan p;
        p.file = file;
        p.x0 = x0, p.z0 = z0, p.x1 = x1, p.z1 = z1;
        return p;
    }

    const uint8_t* planTexel(const LandUseLayers& layers, uint32_t brick, uint32_t a, uint32_t k)
    {
        return &layers.planBricks[((size_t(brick) * kPlanBrickSide + a) * kPlanBrickSide + k) * 4];
    }

    test::TempFolder folder_;
};

TEST_F(GroundPicturesTest, SurfacesByTheNearestColour)
{
    writePicture("white.png", 8, 8, {255, 255, 255, 255});
    writePicture("tie.png", 8, 8, {65, 100, 55, 255}); // as far from asphalt as from lawn
    LandUse use;
    use.plans.push_back(planOver("white.png", 10, 10, 90, 90));
    use.plans.push_back(planOver("tie.png", 110, 10, 190, 90));
    const LandUseLayers layers = lay(use);
    EXPECT_TRUE(layers.note.empty()) << layers.note;
    EXPECT_EQ(layers.plans, 2u);
    ASSERT_EQ(layers.planBrickCount, 2u);
    // The middle of cell 0 is deep in concrete (the distance held at 8 m), of cell 1 in asphalt.
    EXPECT_EQ(planTexel(layers, 0, 129, 129)[0], 255);
    EXPECT_EQ(planTexel(layers, 0, 129, 129)[1], 0);
    EXPECT_EQ(planTexel(layers, 1, 129, 129)[1], 255);
    EXPECT_EQ(planTexel(layers, 1, 129, 129)[2], 0);
    EXPECT_EQ((layers.cellMarks[0] & kMarkPlanBrick) >> kMarkPlanBrickShift, 1u);
    EXPECT_EQ((layers.cellMarks[1] & kMarkPlanBrick) >> kMarkPlanBrickShift, 2u);
}

TEST_F(GroundPicturesTest, ATransparentPictureMarksButMakesNoBrick)
{
    writePicture("clear.png", 4, 4, {255, 255, 255, 0});
    LandUse use;
    use.plans.push_back(planOver("clear.png", 10, 10, 90, 90));
    use.plans.back().dust = true;
    use.plans.back().asphalt = 0.5f;
    const LandUseLayers layers = lay(use);
    EXPECT_EQ(layers.planBrickCount, 0u);
    EXPECT_EQ(layers.cellMarks[0] & kMarkDust, kMarkDust);
    EXPECT_EQ((layers.cellMarks[0] & kMarkTone) >> kMarkToneShift, 1u);
    EXPECT_EQ(layers.cellMarks[1], 0u);
}

TEST_F(GroundPicturesTest, TwoPlansOverACellMergeByTheGreaterByte)
{
    writePicture("white.png", 8, 8, {255, 255, 255, 255});
    writePicture("grass.png", 8, 8, {70, 140, 50, 255});
    LandUse use;
    use.plans.push_back(planOver("white.png", 10, 10, 50, 90));
    use.plans.push_back(planOver("grass.png", 50, 10, 90, 90));
    use.plans.back().infield = true;
    const LandUseLayers layers = lay(use);
    ASSERT_EQ(layers.planBrickCount, 1u);
    EXPECT_EQ(layers.planBricks.size(), 2u * kPlanBrickSide * kPlanBrickSide * 4); // and its empty second
    EXPECT_EQ(planTexel(layers, 0, 129, 40)[0], 255);                              // concrete in the left half
    EXPECT_EQ(planTexel(layers, 0, 129, 220)[2], 255);                             // lawn in the right
    EXPECT_EQ(layers.cellMarks[0] & kMarkInfield, kMarkInfield);
}

TEST_F(GroundPicturesTest, PicturesThatCannotBeReadAreNoted)
{
    writePicture("thin.png", 1, 5, {255, 255, 255, 255});
    const struct {
        const char* file;
        const char* note;
    } cases[] = {
        {"thin.png", "thin.png: not a picture"},
        {"../outside.png", "../outside.png: the name leads out of the ground folder, so it is not read"},
        {"/etc/passwd", "/etc/passwd: the name leads out of the ground folder, so it is not read"},
    };
    for (const auto& c : cases) {
        LandUse use;
        use.plans.push_back(planOver(c.file, 0, 0, 100, 100));
        const LandUseLayers layers = lay(use);
        EXPECT_EQ(layers.note, c.note);
        EXPECT_EQ(layers.plans, 0u);
    }
    // A wear picture that cannot be read leaves the plan without wear.
    writePicture("white.png", 8, 8, {255, 255, 255, 255});
    LandUse use;
    use.plans.push_back(planOver("white.png", 0, 0, 100, 100));
    use.plans.back().wear = "sub/../../wear.png";
    const LandUseLayers layers = lay(use);
    EXPECT_EQ(layers.plans, 1u);
    EXPECT_EQ(layers.note, "sub/../../wear.png: the name leads out of the ground folder, so it is not read");
    EXPECT_EQ(planTexel(layers, 0, 129, 129)[3], 0);
}

TEST_F(GroundPicturesTest, WaysAreListedForThePlanBricksTheyReach)
{
    writePicture("white.png", 8, 8, {255, 255, 255, 255});
    LandUse use;
    use.plans.push_back(planOver("white.png", 0, 0, 200, 200));
    LandWay far;
    far.kind = 0, far.width = 40, far.x0 = 20000, far.z0 = 0, far.x1 = 30000, far.z1 = 0, far.hold = 30;
    LandWay taxiway;
    taxiway.kind = 1, taxiway.width = 3, taxiway.leadoff = true;
    // It reaches 0.5 x 3 + 3 + 2 m past its sides: just into the top row of cells.
    taxiway.x0 = 0, taxiway.z0 = 200 + 0.5f * 3 + 3 + 2 - 0.01f, taxiway.x1 = 150, taxiway.z1 = taxiway.z0;
    LandWay turn;
    turn.kind = 2, turn.width = 10, turn.street = true, turn.x0 = 100, turn.z0 = 100, turn.radius = 20;
    turn.angle0 = 0, turn.angle1 = 90;
    use.ways = {far, taxiway, turn};
    const LandUseLayers layers = lay(use);
    ASSERT_EQ(layers.ways.size(), 36u);
    EXPECT_EQ(layers.ways[4], 20);      // half the runway's width
    EXPECT_EQ(layers.ways[8], 30);      // its hold
    EXPECT_EQ(layers.ways[12 + 8], 1);  // the taxiway leads off
    EXPECT_EQ(layers.ways[24 + 4], -5); // a street's half width is negative
    EXPECT_EQ(layers.ways[24 + 5], 2);
    EXPECT_FLOAT_EQ(layers.ways[24 + 7], 90 * 0.0174532924f);
    ASSERT_EQ(layers.planBrickCount, 4u);
    ASSERT_EQ(layers.wayLists.size(), 16u);
    // The taxiway reaches down to z = 200 - 0.01, into the cells of row 1 (bricks 3 and 4); the
    // turn reaches every cell; the runway none.
    const auto list = [&](uint32_t brick) { return layers.wayLists[size_t(brick) * 4]; };
    EXPECT_EQ(list(0), 3u);
    EXPECT_EQ(list(1), 3u);
    EXPECT_EQ(list(2), 2u | 3u << 8);
    EXPECT_EQ(list(3), 2u | 3u << 8);
    EXPECT_EQ(layers.waysNotListed, 0u);
}

} // namespace
} // namespace qv
