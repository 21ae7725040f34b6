// Whole laps of the demo's race in the modern mode on Direct3D 11 and Direct3D 12 and in the
// advanced mode on Direct3D 12, driven by a recording of a player's laps replayed as the
// program replays one: at eight points spread round the lap, the road's grey under and just
// ahead of the car and right of it out to the picture's edge, the car's model where the
// console draws its car, the sky above the horizon and the ground below it, and the HUD's text
// as the console draws it; two more points of the next lap drawn at MSAA 4x, and in every mode
// the same lap over a second ground folder, another size and level with water beside the
// course. Each drive is a suite of its own, so that the suites' processes run them side by
// side.
#include "demo_lap_rig.h"

#include "render/d3d11/d3d11_hub_probe.h"

#include <cinttypes>
#include <cstdio>

namespace qv::test {
namespace {

// Eight points a lap, one every six of its 48 stretches, and two more at 4x. The advanced
// mode's frames take the software device longest: on the way between points one in three is
// drawn, as the program's pictures thread lets frames go by while the device is behind.
constexpr int kLapPoints = 8, kEvery = kCoursePoints / kLapPoints, kAt4x = 2;
constexpr uint32_t kAdvancedDrawEvery = 3;

// The lap over the second ground folder, with water seen beside the course.
class DemoLapGroundRig : public DemoLapRig {
protected:
    void driveSecondGroundLap(LapMode mode, uint32_t drawEvery = 1)
    {
        std::filesystem::path folder;
        ASSERT_NO_FATAL_FAILURE(secondGroundFolder(folder));
        ASSERT_NO_FATAL_FAILURE(startRenderer(mode, folder));
        ASSERT_NO_FATAL_FAILURE(driveLap(kLapPoints, kEvery, 0, drawEvery));
        expectWaterBeside();
    }
};

// A player's modern file asking for the sun's light: round the lap, wherever the console draws
// the race's sun, the backend draws the sun's disc there in its near-white light, and its bloom
// lights the sky round it past the reach of any of the sun's sprites, where the console's
// backdrop (a light of 20) stands; the sun's passes ran with their shafts.
class DemoLapSunRig : public DemoLapRig {
protected:
    void driveSunLap(LapMode mode)
    {
        ASSERT_NO_FATAL_FAILURE(startRenderer(mode, buildFolder(), {{"modern.sun", "light"}}));
        // A point every other stretch: the race's sun is on display over a few stretches a lap.
        ASSERT_NO_FATAL_FAILURE(driveLap(kCoursePoints / 2, 2, 0));
        constexpr double kBackdropLight = 20.0;
        int seen = 0;
        std::string looks;
        for (const LapPoint& point : checked) {
            looks += "\n  " + point.text() + ": the disc " + std::to_string(point.sun.disc) + ", round it " +
                     std::to_string(point.sun.around);
            if (point.sun.disc < 0.0 || point.sun.around < 0.0)
                continue;
            ++seen;
            EXPECT_GE(point.sun.disc, 200.0) << point.text();
            EXPECT_GE(point.sun.around, kBackdropLight + 6.0) << point.text();
        }
        EXPECT_GE(seen, 2) << "points with the console's sun on display:" << looks;
        const std::string report = renderer->info("");
        const size_t ran = report.find("    ran: composite ");
        ASSERT_NE(ran, std::string::npos) << report;
        uint64_t composited = 0, shafts = 0;
        EXPECT_EQ(std::sscanf(report.c_str() + ran,
                              "    ran: composite %" SCNu64 " frames, skipped %*u with nothing to add; shafts %" SCNu64,
                              &composited, &shafts),
                  2)
            << report.substr(ran, 200);
        EXPECT_GT(composited, 0u);
        EXPECT_GT(shafts, 0u);
    }
};

class DemoLapModernD3D11Test : public DemoLapRig {};
class DemoLapModernD3D11SkyTest : public DemoLapRig {};
class DemoLapModernD3D11SunTest : public DemoLapSunRig {};
class DemoLapModernD3D11GroundTest : public DemoLapGroundRig {};
class DemoLapModernD3D11TerrainTest : public DemoLapRig {};
class DemoLapModernD3D11PosedTerrainTest : public DemoLapRig {};
class DemoLapModernD3D11WaterTest : public DemoLapRig {};
class DemoLapModernD3D12Test : public DemoLapRig {};
class DemoLapModernD3D12GroundTest : public DemoLapGroundRig {};
class DemoLapModernD3D12SunTest : public DemoLapSunRig {};
class DemoLapAdvancedD3D12Test : public DemoLapRig {};
class DemoLapAdvancedD3D12GroundTest : public DemoLapGroundRig {};

TEST_F(DemoLapModernD3D11Test, TheWholeLapShowsTheRoadTheCarTheSkyAndTheHud)
{
    ASSERT_NO_FATAL_FAILURE(startRenderer(LapMode::modernD3D11, buildFolder()));
    ASSERT_NO_FATAL_FAILURE(driveLap(kLapPoints + kAt4x, kEvery, kAt4x));
}

// A player's modern file asking for the physical sky: Direct3D 11 draws the atmosphere's sky
// where the console leaves its backdrop, fitted to the stage's medium, not the black of a sky
// nothing drew.
TEST_F(DemoLapModernD3D11SkyTest, ThePhysicalSkyIsTheAtmospheresLitBlueAboveTheHorizon)
{
    ASSERT_NO_FATAL_FAILURE(startRenderer(LapMode::modernD3D11, buildFolder(), {{"modern.sky", "physical"}}));
    ASSERT_NO_FATAL_FAILURE(driveLap(2, kEvery, 0));
    for (const LapPoint& point : checked)
        EXPECT_GT(point.atmosphereSky, 0.9) << point.text();
    const std::string report = renderer->info("");
    EXPECT_NE(report.find("    atmosphere: drawing (the gradient, by world direction) fitted to "), std::string::npos)
        << report;
}

TEST_F(DemoLapModernD3D11SunTest, TheSunsDiscShinesWhereTheConsoleDrawsItAndItsBloomLightsTheSkyRoundIt)
{
    driveSunLap(LapMode::modernD3D11);
}

TEST_F(DemoLapModernD3D12SunTest, TheSunsDiscShinesWhereTheConsoleDrawsItAndItsBloomLightsTheSkyRoundIt)
{
    driveSunLap(LapMode::modernD3D12);
}

// A player's modern file asking for the built ground: Direct3D 11 draws the stage folder's
// ground, its patches and forest, under the title's road, lit at the console's own shading
// where the console leaves its backdrop, not the dark of a ground lit by nothing, with the
// trees the meadows round the course hold standing beside it.
TEST_F(DemoLapModernD3D11TerrainTest, TheBuiltGroundIsDrawnLitBesideTheCourse)
{
    ASSERT_NO_FATAL_FAILURE(startRenderer(LapMode::modernD3D11, buildFolder(), {{"modern.terrain", "on"}}));
    overBuiltGround();
    ASSERT_NO_FATAL_FAILURE(driveLap(3, kEvery, 0));
    // The trees of the meadow beside the course stand in it (tens of pixels high, a tenth of the
    // backdrop about the horizon), not only the far forest's dots at the horizon (a fortieth).
    for (const LapPoint& point : checked) {
        EXPECT_GT(point.litGround, 0.9) << point.text();
        EXPECT_GT(point.trees, 0.07) << point.text();
    }
    const std::string report = renderer->info("");
    EXPECT_NE(report.find("  terrain gpu: shaders compiled, ground uploaded "), std::string::npos) << report;
    EXPECT_NE(report.find(", drawn by the terrain stage, "), std::string::npos) << report;
    EXPECT_EQ(report.find("last frame 0 patch draws"), std::string::npos) << report;
    EXPECT_EQ(report.find(" 0 foliage draws indirect"), std::string::npos) << report;
    // The cull keeps trees near the car, in the mesh buckets.
    const size_t placedAt = report.find(" placed by the cull - ");
    ASSERT_NE(placedAt, std::string::npos) << report;
    const size_t trees = report.rfind("      trees: ", placedAt);
    ASSERT_NE(trees, std::string::npos) << report;
    unsigned placed = 0, nearTrees = 0, intermediate = 0;
    EXPECT_EQ(std::sscanf(report.c_str() + trees,
                          "      trees: %u placed by the cull - %u near to %*f km, %u intermediate", &placed,
                          &nearTrees, &intermediate),
              3)
        << report.substr(trees, 200);
    EXPECT_GT(nearTrees + intermediate, 0u) << report.substr(trees, 200);
}

// The built ground with the frames handed over as the program's pictures thread takes them: a
// frame that leaves its ground to the pose that draws its world, presented before any pose
// came, draws that ground from its own view under the console's road, lit beside the course at
// every point, not a flat meadow nor the backdrop where the ground should be.
TEST_F(DemoLapModernD3D11PosedTerrainTest, AFramePresentedBeforeItsPoseDrawsTheBuiltGroundFromItsOwnView)
{
    ASSERT_NO_FATAL_FAILURE(startRenderer(LapMode::modernD3D11, buildFolder(), {{"modern.terrain", "on"}}));
    posedByThread = true;
    overBuiltGround();
    ASSERT_NO_FATAL_FAILURE(driveLap(3, kEvery, 0));
    for (const LapPoint& point : checked) {
        EXPECT_GT(point.litGround, 0.9) << point.text();
        EXPECT_GT(point.trees, 0.07) << point.text();
    }
}

// A player's modern file asking for the built ground and its physical water: Direct3D 11
// draws the stage's sea beside the course within the ground's world layer, lit water where the
// console leaves its backdrop at every point, with the waves' spectrum built and all its
// cascades evolved in the last frame.
TEST_F(DemoLapModernD3D11WaterTest, ThePhysicalSeaIsDrawnBesideTheCourseWithItsWaves)
{
    ASSERT_NO_FATAL_FAILURE(
        startRenderer(LapMode::modernD3D11, buildFolder(), {{"modern.terrain", "on"}, {"modern.water", "physical"}}));
    overBuiltGround();
    ASSERT_NO_FATAL_FAILURE(driveLap(3, kEvery, 0));
    // Hundreds of the sea's pixels at each point, blue over red and green.
    for (const LapPoint& point : checked)
        EXPECT_GT(point.water, 0.005) << point.text();
    const std::string report = renderer->info("");
    EXPECT_NE(report.find("    the sea's waves: a spectrum, three cascades of "), std::string::npos) << report;
    EXPECT_NE(report.find("; 3 cascades, 0 of them frozen this frame"), std::string::npos) << report;
    // The device turned down none of the lap's draws: the waves' mips are drawn into fields the
    // last frame's water read.
    D3D11Renderer::Impl& impl = static_cast<D3D11Renderer&>(*renderer).impl();
    for (const std::string& message : D3D11HubProbe::device(impl)->messages())
        EXPECT_EQ(message.find("draw"), std::string::npos) << message;
}

TEST_F(DemoLapModernD3D11GroundTest, TheLapOverASecondGroundFolder)
{
    driveSecondGroundLap(LapMode::modernD3D11);
}

TEST_F(DemoLapModernD3D12Test, TheWholeLapShowsTheRoadTheCarTheSkyAndTheHud)
{
    ASSERT_NO_FATAL_FAILURE(startRenderer(LapMode::modernD3D12, buildFolder()));
    ASSERT_NO_FATAL_FAILURE(driveLap(kLapPoints + kAt4x, kEvery, kAt4x));
}

TEST_F(DemoLapModernD3D12GroundTest, TheLapOverASecondGroundFolder)
{
    driveSecondGroundLap(LapMode::modernD3D12);
}

TEST_F(DemoLapAdvancedD3D12Test, TheWholeLapShowsTheRoadTheCarTheSkyAndTheHud)
{
    ASSERT_NO_FATAL_FAILURE(startRenderer(LapMode::advancedD3D12, buildFolder()));
    ASSERT_NO_FATAL_FAILURE(driveLap(kLapPoints + kAt4x, kEvery, kAt4x, kAdvancedDrawEvery));
}

TEST_F(DemoLapAdvancedD3D12GroundTest, TheLapOverASecondGroundFolder)
{
    driveSecondGroundLap(LapMode::advancedD3D12, kAdvancedDrawEvery);
}

} // namespace
} // namespace qv::test
