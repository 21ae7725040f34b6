// The demo's race under a sun the user moves: modern.sun_elevation reaches the renderer
// through its options source, as the program's settings do, and lifts the stage's sun above
// the floor; the atmosphere fits its sky again for that sun and refills its constants, the
// ground and its shadows take it, and the picture shows the sky and the meadow under it.
#include "demo_world_rig.h"

#include "world/atmosphere/atmo_stage.h"
#include "world/ground/terrain_constants.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace qv::test {
namespace {

constexpr double kDegrees = 57.29577951308232;

// The elevation and the azimuth (round from z toward x) of a direction to the sun in the
// world (y down), in degrees.
struct Bearing {
    double elevation = 0, azimuth = 0;
};

Bearing bearingOf(const float* sun)
{
    return {std::asin(std::clamp(-double(sun[1]), -1.0, 1.0)) * kDegrees,
            std::atan2(double(sun[0]), double(sun[2])) * kDegrees};
}

// The picture's mean meadow (green well over red and blue) in its lower half where the title
// leaves its picture bare (`bare` of a pixel), and its mean sky (blue over red) in the band
// under the HUD's text and above the horizon.
struct Tones {
    std::array<double, 3> meadow{}, sky{};
    uint64_t meadowPixels = 0, skyPixels = 0;
    double meadowSum() const { return meadow[0] + meadow[1] + meadow[2]; }
    double skySum() const { return sky[0] + sky[1] + sky[2]; }
};

template <class Bare>
Tones tonesOf(const std::vector<uint32_t>& picture, uint32_t width, uint32_t height, const Bare& bare)
{
    Tones tones;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t p = picture[size_t(y) * width + x];
            const int r = int(p >> 16 & 255), g = int(p >> 8 & 255), b = int(p & 255);
            const int rgb[3] = {r, g, b};
            if (y >= height / 2 && bare(x, y) && g > r + 24 && g > b + 24) {
                for (int c = 0; c < 3; ++c)
                    tones.meadow[c] += rgb[c];
                ++tones.meadowPixels;
            } else if (y >= height * 3 / 20 && y < height / 4 && b > r + 4) {
                for (int c = 0; c < 3; ++c)
                    tones.sky[c] += rgb[c];
                ++tones.skyPixels;
            }
        }
    for (int c = 0; c < 3; ++c) {
        tones.meadow[c] /= double(std::max<uint64_t>(tones.meadowPixels, 1));
        tones.sky[c] /= double(std::max<uint64_t>(tones.skyPixels, 1));
    }
    return tones;
}

std::string describe(const Tones& t)
{
    return "meadow " + std::to_string(t.meadow[0]) + "," + std::to_string(t.meadow[1]) + "," +
           std::to_string(t.meadow[2]) + " over " + std::to_string(t.meadowPixels) + " pixels, sky " +
           std::to_string(t.sky[0]) + "," + std::to_string(t.sky[1]) + "," + std::to_string(t.sky[2]) + " over " +
           std::to_string(t.skyPixels) + " pixels";
}

class DemoWorldSunTest : public DemoWorldRig {};

TEST_F(DemoWorldSunTest, TheUsersSunElevationLiftsTheStagesSunAndTheSkyIsFittedAgainForIt)
{
    ASSERT_NO_FATAL_FAILURE(startRace());
    D3D12Renderer::Impl& impl = renderer->impl();
    const AtmoStage& atmosphere = D3D12HubProbe::resolve(impl).atmosphere;
    const TerrainStage& stage = *D3D12HubProbe::resolve(impl).terrain;
    for (int i = 0; i < 20 && !(atmosphere.fitsAdopted > 0 && atmosphere.ambientShReady); ++i)
        frame(0);
    ASSERT_GT(atmosphere.fitsAdopted, 0) << atmosphere.reason;

    // The stage's sky puts its sun 40 degrees up at 110 round from the course's start, above
    // the default floor of 6, and the medium states no elevation of its own: the frame's sun,
    // the atmosphere's and the ground's (its shadows cast from there) are that one.
    const Bearing first = bearingOf(atmosphere.constants.atmoSun.data());
    EXPECT_NEAR(first.elevation, 40.0, 0.1);
    EXPECT_NEAR(first.azimuth, 110.0, 0.1);
    EXPECT_NEAR(stage.sunElevation, 40.0f, 0.1f);
    EXPECT_NEAR(bearingOf(stage.constants.tSun.data()).elevation, 40.0, 0.1);
    const std::string before = renderer->info("frame");
    EXPECT_NE(before.find("sun elevation 40.0 deg (shadows cast from 40.0)"), std::string::npos) << before;
    std::vector<uint32_t> low;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(renderer->readPicture(low, width, height)) << D3D12HubProbe::pictureReads(impl).error();
    const auto bare = [&](uint32_t x, uint32_t y) { return consoleBackdrop(x, y, width, height); };
    const Tones under40 = tonesOf(low, width, height, bare);
    const int32_t fits = atmosphere.fitsAdopted, sampleSets = atmosphere.sampleSets;
    const uint64_t sunRedraws = stage.redrawReasons[4];

    // The user lifts the sun to 70 degrees: the floor now stands over the sky's sun, so the
    // atmosphere fits again for it, once, and its constants, the ground's block and the
    // shadows' far cascade follow it round the same azimuth.
    optionsSource->options.sunElevation = 70.0f;
    // The fit runs beside the frames: a loaded machine takes more of them to finish it.
    const auto fitDue = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (atmosphere.fitsAdopted == fits && std::chrono::steady_clock::now() < fitDue)
        frame(0);
    ASSERT_EQ(atmosphere.fitsAdopted, fits + 1) << atmosphere.reason;
    EXPECT_EQ(atmosphere.reason, "the sun's floor changed (modern.sun_elevation)");
    for (int i = 0; i < 2; ++i)
        frame(0);
    EXPECT_EQ(atmosphere.fitsAdopted, fits + 1) << "fitted again on an unchanged sun: " << atmosphere.reason;
    EXPECT_EQ(atmosphere.sampleSets, sampleSets + 1) << "the sky's samples taken again for the new sun";
    const Bearing lifted = bearingOf(atmosphere.constants.atmoSun.data());
    EXPECT_NEAR(lifted.elevation, 70.0, 0.1);
    EXPECT_NEAR(lifted.azimuth, 110.0, 0.1);
    EXPECT_NEAR(stage.sunElevation, 70.0f, 0.1f);
    EXPECT_NEAR(bearingOf(stage.constants.tSun.data()).elevation, 70.0, 0.1);
    EXPECT_GT(stage.redrawReasons[4], sunRedraws) << "the far cascade drawn again for the moved sun";
    const std::string after = renderer->info("frame");
    EXPECT_NE(after.find("sun elevation 70.0 deg (shadows cast from 70.0)"), std::string::npos) << after;

    // The picture under the higher sun: the meadow, lit more squarely, brighter; the sky over
    // the horizon, fitted for a higher sun, brighter too.
    std::vector<uint32_t> high;
    ASSERT_TRUE(renderer->readPicture(high, width, height)) << D3D12HubProbe::pictureReads(impl).error();
    const Tones under70 = tonesOf(high, width, height, bare);
    ASSERT_GT(under40.meadowPixels, uint64_t(width) * height / 40) << describe(under40);
    ASSERT_GT(under70.meadowPixels, uint64_t(width) * height / 40) << describe(under70);
    ASSERT_GT(under40.skyPixels, uint64_t(width) * height / 40) << describe(under40);
    ASSERT_GT(under70.skyPixels, uint64_t(width) * height / 40) << describe(under70);
    EXPECT_GT(under70.meadowSum(), under40.meadowSum() + 30.0)
        << "under 40: " << describe(under40) << "; under 70: " << describe(under70);
    EXPECT_GT(under70.skySum(), under40.skySum() + 6.0)
        << "under 40: " << describe(under40) << "; under 70: " << describe(under70);
}

} // namespace
} // namespace qv::test
